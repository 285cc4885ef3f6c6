#include "ui/system_tray.h"

#include <QSystemTrayIcon>

#include "platform/byte_text.h"
#include "ui/plain_text.h"

namespace {

TrayAvailability& CurrentAvailability() {
    static TrayAvailability availability;
    return availability;
}

NotificationSink& CurrentSink() {
    static NotificationSink sink;
    return sink;
}

/// How long a notification stays, in milliseconds, where the desktop lets the program choose.
constexpr int kNotificationMs = 15000;

}  // namespace

bool SystemTrayAvailable() {
    if (const TrayAvailability& availability = CurrentAvailability()) {
        return availability();
    }
    return QSystemTrayIcon::isSystemTrayAvailable();
}

TrayAvailability SetSystemTrayAvailability(TrayAvailability availability) {
    TrayAvailability previous = std::move(CurrentAvailability());
    CurrentAvailability() = std::move(availability);
    return previous;
}

void ShowDesktopNotification(QSystemTrayIcon* tray, const std::string& title,
                             const std::string& text) {
    if (const NotificationSink& sink = CurrentSink()) {
        sink(title, text);
        return;
    }
    if (tray != nullptr) {
        tray->showMessage(FromBytes(title), PlainTextForDisplay(FromBytes(text)),
                          QSystemTrayIcon::Warning, kNotificationMs);
    }
}

NotificationSink SetNotificationSink(NotificationSink sink) {
    NotificationSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}
