#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "workflow/page_history.h"
#include "workflow/site_history.h"

class QListWidget;
class QPushButton;

/// "Roll back…": the versions kept of the window's settings, newest first with the live one
/// marked. For a page, each with its time, size and replacements; for a site (a folder as the
/// source), each with its time, page count and how many pages its run changed. "Roll Back"
/// accepts the dialog with the chosen version; the one before the live version is chosen at
/// first. Below the list, what publishing the chosen version changes on the live one.
class CRollBackDialog : public QDialog {
    Q_OBJECT

public:
    CRollBackDialog(std::vector<HistoryVersion> versions, QWidget* parent = nullptr);
    /// A site's versions; `liveIsNewest` when the newest one is live (see IsLiveSiteVersion).
    CRollBackDialog(std::vector<SiteVersion> versions, bool liveIsNewest,
                    QWidget* parent = nullptr);

    /// The number of the chosen version; 0 when none is chosen.
    int ChosenVersion() const;
    QListWidget* VersionList() const { return list_; }
    QPushButton* RollBackButton() const { return rollBack_; }

private:
    /// One line of the list: the version's number, its text, and what publishing it changes.
    struct Entry {
        int number = 0;
        std::string line;
        std::function<std::string()> difference;
    };

    /// Builds the window around `entries` (newest first), choosing `chosenRow` at first.
    void Build(const QString& explanation, std::vector<Entry> entries, int chosenRow);

    std::vector<Entry> entries_;
    QListWidget* list_ = nullptr;
    QPushButton* rollBack_ = nullptr;
};
