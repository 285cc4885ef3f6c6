#pragma once

#include <ctime>
#include <optional>
#include <string>

/// How the configured time repeats: once a day at hour:minute:second, or every hour at
/// minute:second.
enum class ScheduleMode { Daily, Hours };

/// The mode named by the caption of the selected mode button: "Hours" (exactly) or Daily.
ScheduleMode ScheduleModeFromCaption(const std::string& caption);

/// Converts a time field as the C library's atoi does: leading white space, an optional sign,
/// the digits up to the first other character; no digits give 0. Values beyond the int range
/// are clamped instead of overflowing.
int ParseTimeField(const std::string& text);

/// The configured time of the schedule, as converted from the three time fields.
struct ScheduleTime {
    int hour;
    int minute;
    int second;
};

/// The latest second in (previousTick, thisTick] whose local time matches `time` in `mode`, or
/// nothing when none does. A late tick thus still finds the second it skipped. Only the last 25
/// hours before `thisTick` are searched, which holds every Daily and Hours moment; a time out of
/// range (hour 24, minute 60, negative) never matches.
std::optional<std::time_t> FindDueSecond(ScheduleMode mode, ScheduleTime time,
                                         std::time_t previousTick, std::time_t thisTick);

/// The first second after `now` whose local time matches `time` in `mode`: the moment the
/// schedule runs next. Nothing when the time is out of range and so never comes due. A time
/// that the clock skips on the day of a daylight-saving change is looked for on the next day
/// (Daily) or in the next hour (Hours), as FindDueSecond would find it.
std::optional<std::time_t> NextDueSecond(ScheduleMode mode, ScheduleTime time, std::time_t now);
