#pragma once

#include "ui/dialog.h"

/// The About box (dialog resource 100): the application icon, the name and version, a second
/// line of text and the button "OK", in the language the windows show. Everything comes from the
/// resource, but that lines longer than the resource's (a translation's) widen the box to fit;
/// the button, Enter, Esc and the close box all end it.
class CAboutDialog : public CDialog {
    Q_OBJECT

public:
    explicit CAboutDialog(QWidget* parent = nullptr);

private:
    /// Widens the lines, and the box with them, where a line's text is wider than its line.
    void FitTexts();
};
