#pragma once

#include <QIcon>

/// Resource number of the application icon.
inline constexpr int kAppIconResource = 128;

/// The application icon (resource 128) with every size it is drawn at, for the window's big
/// and small icon, the About box and the minimised window.
QIcon LoadAppIcon();
