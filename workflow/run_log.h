#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>

#include "workflow/update_outcome.h"

/// The run log keeps one line per run of the update, so that a user can tell afterwards what
/// ran when and why it failed. It never holds the password.

/// The log keeps about this many bytes: past it the file is rotated once to "tidewell.log.1".
inline constexpr std::size_t kRunLogLimit = 1024 * 1024;

/// "$XDG_STATE_HOME/tidewell/tidewell.log", or "$HOME/.local/state/tidewell/tidewell.log" when
/// XDG_STATE_HOME is unset or not absolute; empty when neither variable gives a folder.
std::string RunLogPath();

/// One line of the log for `outcome`, without the line feed: local time, the job's name (for a
/// job of the jobs folder), trigger, source,
/// bytes, replacements, duration, outcome and reason, then any notes, as key="value" fields.
std::string FormatRunLogLine(const UpdateOutcome& outcome);

/// Appends the line of `outcome` to the log at RunLogPath(), creating its folder (readable by
/// the user only) and rotating the file when it would pass kRunLogLimit. Returns false when
/// the line could not be written; never throws, so a log that cannot be written never stops an
/// update.
bool AppendRunLog(const UpdateOutcome& outcome);

/// Appends a line that says a message about a run could not be sent: local time, then
/// for="<job, or the settings file>", notice="<target, a password in it as ***>", sent=no and
/// reason="...". It names no job= field: it is no run of its own. False when it could not be
/// written; never throws.
bool AppendUnsentNotice(std::time_t when, const std::string& forWhom, const std::string& target,
                        const std::string& reason);

/// Appends `line` and a line feed to the log as AppendRunLog does (its folder made, the file
/// rotated); false when it could not be written.
bool AppendRunLogLine(const std::string& line);

/// The latest run of the job `job` in the run log (or the rotated one before it), whichever
/// process ran it: its start, trigger, source, bytes, replacements, outcome, live address and
/// reason; nothing when the log holds no run of it.
std::optional<UpdateOutcome> LastOutcomeOfJob(const std::string& job);

/// The latest run of the job `job` as DescribeDatedOutcome words it ("2026-12-13 03:00:00
/// Unchanged"); nothing when the log holds no run of it.
std::optional<std::string> LastRunOfJob(const std::string& job);
