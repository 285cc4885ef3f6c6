#include "support/event_loop.h"

#include <QCoreApplication>
#include <thread>

bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return done();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void ProcessEventsFor(std::chrono::milliseconds duration) {
    // A condition that never holds keeps the loop running until the whole duration has passed.
    ProcessEventsUntil([] { return false; }, duration);
}
