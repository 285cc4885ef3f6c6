/*
 * Installs a clock source that reports a settable time, restores the previous source on
 * destruction, and builds moments of today's local date.
 */
#include "support/fixed_clock.h"

FixedClock::FixedClock(std::time_t now) : now_(now) {
    previous_ = SetClockSource([this] { return now_; });
}

FixedClock::~FixedClock() {
    SetClockSource(std::move(previous_));
}

std::time_t LocalMoment(int hour, int minute, int second) {
    std::time_t today = std::time(nullptr);
    std::tm parts{};
    localtime_r(&today, &parts);
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies at that hour.
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}
