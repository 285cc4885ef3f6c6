#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "transfer/internet_session.h"

/// The logins of one site run to one server. The first login goes alone; the others wait for
/// it. Once any login has failed, no other is tried: each later one fails at once with the
/// same reason, so a wrong password or an untrusted server costs one refused login however
/// many connections the run would open. Safe to use from several threads.
class SiteLoginGate {
public:
    /// Runs `logIn` unless a login has failed already (then raises that failure again without
    /// trying); a CInternetException it raises is remembered and raised again.
    void LogIn(const std::function<void()>& logIn);

    /// Whether some login of the run succeeded.
    bool AnyLoggedIn();
    /// The failed login, if there was one.
    std::optional<CInternetException> Failure();

private:
    std::mutex mutex_;
    std::condition_variable firstDone_;
    bool firstTrying_ = false;
    bool loggedIn_ = false;
    std::optional<CInternetException> failure_;
};
