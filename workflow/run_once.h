#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "workflow/json_records.h"
#include "workflow/update_run.h"

/// Exit statuses of a run without a window, as GNU tools use them.
inline constexpr int kExitCompleted = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

/// Runs one update from the settings file at `settingsPath` without any window: reads, rewrites,
/// writes and uploads as the window's "Update Immediately" does, and appends the run to the run
/// log. No retry: the timer that started the program decides when to run again.
///
/// Writes one line per step to `progress` and the outcome last to `result`: "Completed" or
/// "Error: <reason>". The password comes from the first line of `passwordFile` when it is not
/// empty (a file that only its owner may read), else from the user's ~/.netrc entry for the
/// server, else it is empty; it is never written anywhere.
///
/// With ResultFormat::Json, `result` gets the run's RunJson line instead of the outcome line.
///
/// Returns kExitCompleted, kExitFailed when the update failed, or kExitUsage when the settings
/// file or the password file cannot be used (the reason then goes to `progress`).
int RunOnce(const std::string& settingsPath, const std::string& passwordFile, std::ostream& result,
            std::ostream& progress, ResultFormat format = ResultFormat::Lines);

/// Rewrites the page of the settings file at `settingsPath` as RunOnce would, writing and
/// uploading nothing, and prints what DryRunPage prints. kExitUsage when the settings file
/// cannot be used or a further rule's pattern is malformed (rule 1 is read as always, its
/// findings printed).
int DryRunSettings(const std::string& settingsPath, std::ostream& out, std::ostream& errors,
                   ResultFormat format = ResultFormat::Lines);

/// Publishes a kept page of the settings file's history again (`version`, or with 0 the one
/// before the live page), as RunOnce runs an update: the same steps, password, log, last line
/// and exit statuses.
int RollBackOnce(const std::string& settingsPath, const std::string& passwordFile, int version,
                 std::ostream& result, std::ostream& progress,
                 ResultFormat format = ResultFormat::Lines);

/// Lists the pages kept of the settings file's history to `out`, newest first, the live one
/// marked; kExitUsage when the settings file cannot be read.
int ShowHistoryOfSettings(const std::string& settingsPath, std::ostream& out, std::ostream& errors,
                          ResultFormat format = ResultFormat::Lines);

/// One line per kept page of `settings`' history, newest first with "  (live)" after the
/// first; a line that says so when none is kept. With ResultFormat::Json one HistoryVersionJson
/// line per kept page and nothing when none is kept. For a job whose source is a folder, one
/// line per kept version of the site (see DescribeSiteVersion; SiteVersionJson with --json)
/// instead. Returns kExitCompleted.
int PrintHistory(const JobSettings& settings, std::ostream& out,
                 ResultFormat format = ResultFormat::Lines);

/// One run of a page for a command without a window: an update or a roll back.
using PageRun = std::function<UpdateOutcome(const JobSettings&, const StageObserver&)>;

/// The first line of the file at `path` (without its line end), after checking that it is a
/// regular file owned by this user that no one else may read or write. Raises
/// std::runtime_error with the reason otherwise.
std::string ReadPasswordFile(const std::string& path);
