/*
 * Builds the status line's text from a ScheduleStatus: one half from the last outcome, the other
 * from a fixed order of cases, with times worded in English by DescribeMoment.
 */
#include "workflow/status_line.h"

#include <cstdio>

std::string StatusLine::OneLine() const {
    if (last.empty()) {
        return next;
    }
    return next.empty() ? last : last + " | " + next;
}

std::string DescribeMoment(std::time_t moment) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm parts{};
    localtime_r(&moment, &parts);
    char text[32];
    // The modulo keeps both name tables' indexes in range.
    std::snprintf(text, sizeof text, "%s %d %s %02d:%02d:%02d", kDays[parts.tm_wday % 7],
                  parts.tm_mday, kMonths[parts.tm_mon % 12], parts.tm_hour, parts.tm_min,
                  parts.tm_sec);
    return text;
}

StatusLine DescribeScheduleStatus(const ScheduleStatus& status) {
    StatusLine line;
    if (status.lastOutcome) {
        line.last = DescribeLastUpdate(*status.lastOutcome);
    }
    // A running update is shown first, even when the schedule is stopped.
    if (status.updating) {
        line.next = status.stage.empty() ? "Updating" : "Updating: " + status.stage;
    } else if (!status.timing) {
        line.next = "Schedule stopped";
    } else if (status.retryDue && (!status.nextDue || *status.retryDue <= *status.nextDue)) {
        line.next = "Retry: " + DescribeMoment(*status.retryDue);
    } else if (status.nextDue) {
        line.next = "Next update: " + DescribeMoment(*status.nextDue);
    } else {
        line.next = "Next update: never, the time set is not a time of day";
    }
    return line;
}
