/*
 * Serialises the first login of a run: while none has succeeded, one caller tries and the rest
 * wait on firstDone_. After a success, logins run side by side, and the first remembered failure
 * is raised again to every later caller.
 */
#include "workflow/site_login_gate.h"

void SiteLoginGate::LogIn(const std::function<void()>& logIn) {
    std::unique_lock<std::mutex> lock(mutex_);
    firstDone_.wait(lock, [&] { return !firstTrying_; });
    if (failure_) {
        throw *failure_;
    }
    // Once loggedIn_ is set, no caller holds others back.
    const bool first = !loggedIn_;
    firstTrying_ = first;
    lock.unlock();
    try {
        logIn();
    } catch (const CInternetException& error) {
        lock.lock();
        if (!failure_) {
            failure_ = error;
        }
        if (first) {
            firstTrying_ = false;
            firstDone_.notify_all();
        }
        throw;
    }
    lock.lock();
    loggedIn_ = true;
    if (first) {
        firstTrying_ = false;
        firstDone_.notify_all();
    }
}

bool SiteLoginGate::AnyLoggedIn() {
    std::lock_guard<std::mutex> lock(mutex_);
    return loggedIn_;
}

std::optional<CInternetException> SiteLoginGate::Failure() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}
