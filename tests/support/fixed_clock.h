#pragma once

#include <ctime>

#include "platform/local_clock.h"

/// Makes the program's clock show a chosen time while it lives.
class FixedClock {
public:
    explicit FixedClock(std::time_t now);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    void Set(std::time_t now) { now_ = now; }
    std::time_t now() const { return now_; }

private:
    std::time_t now_;
    ClockSource previous_;
};

/// The moment of today's local date at hour:minute:second (as mktime reads it).
std::time_t LocalMoment(int hour, int minute, int second);
