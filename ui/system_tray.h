#pragma once

#include <functional>
#include <string>

class QSystemTrayIcon;

/// Answers whether the desktop shows a system tray.
using TrayAvailability = std::function<bool()>;

/// Whether the desktop shows a system tray (QSystemTrayIcon::isSystemTrayAvailable), or the
/// installed answer (tests choose one).
bool SystemTrayAvailable();

/// Installs `availability` (an empty one asks the desktop again) and returns the previous one.
TrayAvailability SetSystemTrayAvailability(TrayAvailability availability);

/// Receives the desktop notifications instead of the desktop (tests record them).
using NotificationSink = std::function<void(const std::string& title, const std::string& text)>;

/// Raises a desktop notification with `title` and `text` (UTF-8 bytes): through the desktop's
/// notification service on the session bus where one runs, else from `tray`'s icon; or hands
/// it to the installed sink. Without any of them nothing is shown.
void ShowDesktopNotification(QSystemTrayIcon* tray, const std::string& title,
                             const std::string& text);

/// Installs `sink` (an empty one restores the desktop's notifications) and returns the previous
/// one.
NotificationSink SetNotificationSink(NotificationSink sink);
