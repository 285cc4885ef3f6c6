/*
 * Hands out the current time from one process-wide clock source that can be swapped, using the
 * system clock while none is set. It also splits a moment into local hour, minute and second, or
 * formats it as a local timestamp.
 */
#include "platform/local_clock.h"

namespace {

// A function-local static, built on first use, so CurrentTime and SetClockSource always reach the
// same object.
ClockSource& CurrentSource() {
    static ClockSource source;
    return source;
}

}  // namespace

std::time_t CurrentTime() {
    // An empty std::function tests false, so an unset or restored source falls through to
    // std::time.
    if (const ClockSource& source = CurrentSource()) {
        return source();
    }
    return std::time(nullptr);
}

LocalTime ToLocalTime(std::time_t moment) {
    std::tm parts{};
    localtime_r(&moment, &parts);
    return LocalTime{parts.tm_hour, parts.tm_min, parts.tm_sec};
}

ClockSource SetClockSource(ClockSource source) {
    ClockSource previous = std::move(CurrentSource());
    CurrentSource() = std::move(source);
    return previous;
}

std::string LocalTimestamp(std::time_t moment) {
    std::tm parts{};
    localtime_r(&moment, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}
