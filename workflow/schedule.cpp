/*
 * Turns the schedule's fields into moments: it parses the typed time fields, picks the mode from a
 * button caption, and finds a due second either by looking back over the seconds between two ticks
 * or by looking forward from now. Both searches reject out-of-range times in the same way and
 * apply the same local-time match.
 */
#include "workflow/schedule.h"

#include <cctype>
#include <climits>
#include <ctime>

#include "platform/local_clock.h"

ScheduleMode ScheduleModeFromCaption(const std::string& caption) {
    return caption == "Hours" ? ScheduleMode::Hours : ScheduleMode::Daily;
}

int ParseTimeField(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Digits stop adding once the value passes INT_MAX+1, so long digit strings cannot
        // overflow; later digits are still consumed. Keeping INT_MAX+1 lets "-2147483648" give
        // INT_MIN exactly.
        if (value <= static_cast<long long>(INT_MAX) + 1) {
            value = value * 10 + (text[i] - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

std::optional<std::time_t> FindDueSecond(ScheduleMode mode, ScheduleTime time,
                                         std::time_t previousTick, std::time_t thisTick) {
    // Hours mode never looks at the hour, so any hour value passes there.
    const bool hourInRange = time.hour >= 0 && time.hour <= 23;
    if ((mode == ScheduleMode::Daily && !hourInRange) || time.minute < 0 || time.minute > 59 ||
        time.second < 0 || time.second > 59) {
        return std::nullopt;
    }
    // With previousTick 0 and thisTick 200000, first becomes 110001: a tick after a long pause
    // scans at most 90000 seconds. The extra hour covers a day lengthened by a daylight-saving
    // change.
    constexpr std::time_t kSearchedSpan = 25 * 60 * 60;
    std::time_t first = previousTick + 1;
    if (thisTick - first >= kSearchedSpan) {
        first = thisTick - kSearchedSpan + 1;
    }
    // Scanning downward returns the latest match, so of several skipped Hours moments only the
    // newest is reported.
    for (std::time_t moment = thisTick; moment >= first; --moment) {
        const LocalTime local = ToLocalTime(moment);
        if (local.minute == time.minute && local.second == time.second &&
            (mode == ScheduleMode::Hours || local.hour == time.hour)) {
            return moment;
        }
    }
    return std::nullopt;
}

std::optional<std::time_t> NextDueSecond(ScheduleMode mode, ScheduleTime time, std::time_t now) {
    const bool hourInRange = time.hour >= 0 && time.hour <= 23;
    if ((mode == ScheduleMode::Daily && !hourInRange) || time.minute < 0 || time.minute > 59 ||
        time.second < 0 || time.second > 59) {
        return std::nullopt;
    }
    std::tm base{};
    localtime_r(&now, &base);
    // The candidates are today's (this hour's) moment and the following days (hours); a few
    // steps pass over a moment that a daylight-saving change skips.
    for (int step = 0; step < 4; ++step) {
        std::tm candidate = base;
        candidate.tm_min = time.minute;
        candidate.tm_sec = time.second;
        // A value of -1 lets mktime decide whether daylight saving applies on the candidate date.
        // mktime also carries an overflowing tm_mday or tm_hour into the next month or day.
        candidate.tm_isdst = -1;
        if (mode == ScheduleMode::Daily) {
            candidate.tm_hour = time.hour;
            candidate.tm_mday += step;
        } else {
            candidate.tm_hour += step;
        }
        const std::time_t moment = std::mktime(&candidate);
        // A moment at or before now is skipped; step 0 hits this once today's (this hour's) time
        // has passed.
        if (moment == static_cast<std::time_t>(-1) || moment <= now) {
            continue;
        }
        // If mktime moved a time the clock skips into another hour, this check rejects it and the
        // next step is tried.
        const LocalTime local = ToLocalTime(moment);
        if (local.minute == time.minute && local.second == time.second &&
            (mode == ScheduleMode::Hours || local.hour == time.hour)) {
            return moment;
        }
    }
    return std::nullopt;
}
