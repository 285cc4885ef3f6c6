#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "workflow/update_outcome.h"

/// What the window knows about its schedule at one moment, for the status line under its
/// buttons.
struct ScheduleStatus {
    /// Timer 1 runs: the schedule waits for its next due time.
    bool timing = false;
    /// A run has started and not yet reported back.
    bool updating = false;
    /// The step the running update is at ("Reading", "Replacing", ...); empty before the first.
    std::string stage;
    /// The next due time of the schedule; none when the configured time never comes due.
    std::optional<std::time_t> nextDue;
    /// When a failed scheduled run is tried again; none without a pending retry.
    std::optional<std::time_t> retryDue;
    /// The outcome of the latest run that reported back.
    std::optional<UpdateOutcome> lastOutcome;
};

/// The status line in its two halves: what the last run did, and what happens next.
struct StatusLine {
    /// "Last update 03:00:00: Completed, 48 213 bytes, 12 replacements", or "Last update
    /// 03:00:00: Error: <reason>"; empty before the first run.
    std::string last;
    /// "Next update: Mon 14 Dec 03:00:00", "Retry: ...", "Updating: Uploading",
    /// "Schedule stopped", or why the configured time never comes due.
    std::string next;

    /// Both halves on one line, the last outcome first, joined by " | ".
    std::string OneLine() const;
};

/// The status line for `status`.
StatusLine DescribeScheduleStatus(const ScheduleStatus& status);

/// `moment` in local time as "Mon 14 Dec 03:00:00", with English day and month names whatever
/// the locale.
std::string DescribeMoment(std::time_t moment);
