#pragma once

#include <ctime>
#include <functional>
#include <string>

/// A moment split into the local hour (0-23), minute and second.
struct LocalTime {
    int hour;
    int minute;
    int second;
};

/// The current time in seconds since the epoch: the system clock, or the installed clock source.
std::time_t CurrentTime();

/// Splits `moment` into the local hour, minute and second.
LocalTime ToLocalTime(std::time_t moment);

/// `moment` in local time as "2026-12-13 03:00:00".
std::string LocalTimestamp(std::time_t moment);

/// Replaces the system clock (tests set chosen times); an empty source restores the system
/// clock. Returns the previous source.
using ClockSource = std::function<std::time_t()>;
ClockSource SetClockSource(ClockSource source);
