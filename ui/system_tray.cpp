#include "ui/system_tray.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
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

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");

/// Hands the notification to the desktop's notification service on the session bus, where one
/// runs: it shows whether or not the tray is the kind that could, and whether the window is
/// shown or hidden. Never waits for the answer. False when there is no such service.
bool NotifyOnSessionBus(const QString& title, const QString& text) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(kNotifications).value()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kNotifications, QStringLiteral("/org/freedesktop/Notifications"), kNotifications,
        QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("tidewell")}};
    call << QStringLiteral("Tidewell") << uint(0) << QStringLiteral("tidewell") << title << text
         << QStringList() << hints << kNotificationMs;
    return bus.send(call);
}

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
    if (NotifyOnSessionBus(FromBytes(title), PlainTextForDisplay(FromBytes(text)))) {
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
