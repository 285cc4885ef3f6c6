#pragma once

#include <QFileDialog>
#include <QString>

/// The target-folder chooser of the "Target Path" Browse button: a file dialog that lists folders
/// only, without file-name and file-type fields, whose confirm button "Select" chooses the folder
/// on display. Qt's own file dialog is used on every desktop so that caption and button are ours.
class CFolderDialog : public QFileDialog {
    Q_OBJECT

public:
    /// `folder` receives the chosen folder, and only when the user presses "Select"; the caller
    /// owns it and it must outlive the dialog's run.
    explicit CFolderDialog(QString* folder, QWidget* parent = nullptr);

    /// Runs the chooser modally. Returns QDialog::Accepted when "Select" was pressed and
    /// QDialog::Rejected when it was cancelled or closed.
    int DoModal();

    /// The full path of the folder on display, without a trailing separator; the root keeps
    /// its "/".
    QString DisplayedFolder() const;

protected:
    /// "Select": takes the displayed folder, whatever is highlighted in the list, and ends the
    /// dialog without the file dialog's own validation of a typed name.
    void accept() override;

private:
    /// Hides the file-name and file-type fields, puts the buttons on one row under the list, and
    /// sets the button text "Select" and the caption "Choose folder".
    void OnInitDone();

    QString* folder;
};
