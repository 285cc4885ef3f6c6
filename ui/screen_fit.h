#pragma once

class QWidget;

/// Makes a window whose rows keep their sizes in dialog units fit the screen it opens on: when
/// it is taller or wider than the screen's free area (a large scale factor on a small screen),
/// the client area goes into a scroll area between the menu row and the status row, which stay
/// whole, and the window takes the size that fits. A window that fits is left as it is.
void FitWindowToScreen(QWidget& window, QWidget* clientArea, QWidget* menuRow, QWidget* statusRow);
