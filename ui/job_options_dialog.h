#pragma once

#include <QDialog>
#include <string>

#include "workflow/publish_options.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

/// The "Job options" dialog: how one job publishes beside what it publishes. Only when the page
/// changed (ONLYCHANGED), when the source changes (WATCH), its public address (PUBLICURL) and how
/// many published pages it keeps (KEEP). OK refuses a public address that cannot be used with a
/// message and stays open with everything as typed; Cancel changes nothing.
class CJobOptionsDialog : public QDialog {
    Q_OBJECT

public:
    /// Shows `options`; `job` names what they belong to in the caption (empty: the window's
    /// own settings).
    CJobOptionsDialog(const PublishOptions& options, const std::string& job,
                      QWidget* parent = nullptr);

    /// The options as the controls show them, the address without surrounding blanks.
    PublishOptions Options() const;

    QCheckBox* OnlyChangedBox() const { return onlyChanged_; }
    QCheckBox* WatchBox() const { return watch_; }
    QLineEdit* PublicUrlEdit() const { return publicUrl_; }
    QSpinBox* KeepBox() const { return keep_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    /// OK: closes the dialog only when the public address can be used.
    void accept() override;

private:
    /// The options the dialog was opened with.
    PublishOptions options_;
    QCheckBox* onlyChanged_;
    QCheckBox* watch_;
    QLineEdit* publicUrl_;
    QSpinBox* keep_;
    QPushButton* ok_;
    QPushButton* cancel_;
};
