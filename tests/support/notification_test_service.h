#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/temporary_directory.h"

/// A private D-Bus session bus (a dbus-daemon of its own that starts no services) with a stand-in
/// for the desktop's notification service on it (tests/support/notification_service.py), which
/// records every Notify call it gets. Started by the constructor within a bounded wait; both end
/// with the destructor.
class NotificationTestService {
public:
    /// One Notify call as the service got it.
    struct Call {
        std::string app;
        std::string summary;
        std::string body;
        /// The hint "desktop-entry", empty when there was none.
        std::string desktopEntry;
        int timeout = 0;
    };

    NotificationTestService();
    ~NotificationTestService();
    NotificationTestService(const NotificationTestService&) = delete;
    NotificationTestService& operator=(const NotificationTestService&) = delete;

    /// False when the bus or the service could not be started (the test has failed then).
    bool running() const { return running_; }
    /// The bus's address, for DBUS_SESSION_BUS_ADDRESS.
    const std::string& busAddress() const { return address_; }
    /// The Notify calls so far, in the order they came.
    std::vector<Call> Calls() const;

private:
    TemporaryDirectory state_;
    std::string address_;
    pid_t busPid_ = -1;
    pid_t servicePid_ = -1;
    int serviceInput_ = -1;
    bool running_ = false;
};
