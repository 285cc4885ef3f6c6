#pragma once

#include <QIcon>

/// The application icon (resource IDR_MAINFRAME, 128) with every size it is drawn at, for the
/// window's big and small icon, the About box and the minimised window.
QIcon LoadAppIcon();
