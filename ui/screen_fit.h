#pragma once

#include <vector>

class QWidget;

/// Makes a window whose rows keep their sizes in dialog units fit the screen it opens on: when
/// it is taller or wider than the screen's free area (a large scale factor on a small screen),
/// the client area goes into a scroll area between the menu row and the status row, which stay
/// whole, and the window takes the size that fits, placed with its title bar on the screen.
/// `keepInView` (controls of the client area that lie below all its other controls, such as a
/// row of buttons) then move out of the scrolled part into a row of their own above the status
/// row, at the same places and in the same tab order, so they are always in view. A window that
/// fits is left as it is.
void FitWindowToScreen(QWidget& window, QWidget* clientArea, QWidget* menuRow, QWidget* statusRow,
                       const std::vector<QWidget*>& keepInView = {});
