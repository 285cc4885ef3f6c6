#pragma once

#include <QDialog>

/// The About box (dialog resource 100): the application icon, the name and version, a second
/// line of text and the button "确定". The button, Enter, Esc and the close box all end it.
class CAboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDialog(QWidget* parent = nullptr);

    /// Runs the box modally; returns QDialog::Accepted or QDialog::Rejected.
    int DoModal();
};
