#pragma once

#include <QDialog>
#include <vector>

#include "workflow/page_history.h"

class QListWidget;
class QPushButton;

/// "Roll back…": the pages kept of the window's settings, newest first with the live one
/// marked, each with its time, size and replacements. "Roll Back" accepts the dialog with the
/// chosen page; the one before the live page is chosen at first.
class CRollBackDialog : public QDialog {
    Q_OBJECT

public:
    CRollBackDialog(std::vector<HistoryVersion> versions, QWidget* parent = nullptr);

    /// The number of the chosen version; 0 when none is chosen.
    int ChosenVersion() const;
    QListWidget* VersionList() const { return list_; }
    QPushButton* RollBackButton() const { return rollBack_; }

private:
    std::vector<HistoryVersion> versions_;
    QListWidget* list_;
    QPushButton* rollBack_;
};
