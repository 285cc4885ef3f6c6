#pragma once

#include <ostream>
#include <string>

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
/// Returns kExitCompleted, kExitFailed when the update failed, or kExitUsage when the settings
/// file or the password file cannot be used (the reason then goes to `progress`).
int RunOnce(const std::string& settingsPath, const std::string& passwordFile, std::ostream& result,
            std::ostream& progress);

/// The first line of the file at `path` (without its line end), after checking that it is a
/// regular file owned by this user that no one else may read or write. Raises
/// std::runtime_error with the reason otherwise.
std::string ReadPasswordFile(const std::string& path);
