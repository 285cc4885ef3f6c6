#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "transfer/untrusted_peer.h"

/// What started a run of the update.
enum class UpdateTrigger {
    Schedule,       ///< a due tick of the schedule
    Immediate,      ///< the "Update Immediately" button
    Retry,          ///< a scheduled or watched run tried again after a network failure
    CommandLine,    ///< a run without a window
    Rollback,       ///< an earlier page of the job's history published again
    SourceChanged,  ///< the watched source file changed and then stayed the same
};

/// Why a run failed; the kind decides whether a scheduled run is tried again.
enum class FailureKind {
    None,     ///< the run completed
    File,     ///< the source could not be read or the target not written
    Pattern,  ///< the replacement needed too much work and was stopped
    Network,  ///< the server could not be reached, refused the login, or the upload failed
};

/// What became of the pages of a run whose source is a folder.
struct SiteCounts {
    int published = 0;
    int unchanged = 0;
    int failed = 0;
    /// Pages whose source is gone, removed from the server (DELETE).
    int removed = 0;
};

/// The outcome of one run of the update: read, rewrite, write, upload.
struct UpdateOutcome {
    UpdateTrigger trigger = UpdateTrigger::Immediate;
    /// The name of the job that ran; empty for the main window's own settings.
    std::string job;
    FailureKind failure = FailureKind::None;
    /// One line in the user's terms; empty when the run completed. Never holds the password.
    std::string reason;
    /// Notes for the run log, such as a fallback the upload took.
    std::vector<std::string> notes;
    /// The server whose certificate or host key was refused, when that is why the run failed:
    /// the window asks the user whether to trust it.
    std::optional<UntrustedPeer> refusedPeer;
    std::string sourcePath;
    /// Bytes of the page written and uploaded (or that would have been).
    std::size_t bytes = 0;
    /// Matches the replacement replaced; 0 without a replacement.
    int replacements = 0;
    /// The public address that served exactly the uploaded page, as shown (without a password);
    /// empty when the job names none.
    std::string liveAddress;
    /// When the run started, by the program's clock.
    std::time_t started = 0;
    std::chrono::milliseconds duration{0};
    /// The page equals the one the job last published there, which the server still holds:
    /// nothing was uploaded. The run counts as completed.
    bool unchanged = false;
    /// The kept version a roll back published again, and when it was first published; 0 for
    /// an update.
    int rolledBackVersion = 0;
    std::time_t rolledBackPublished = 0;
    /// Set when the source is a folder: how many of its pages were published, found unchanged
    /// or failed (each failure's reason is a note, and in `reason` when any failed).
    std::optional<SiteCounts> site;

    bool Completed() const { return failure == FailureKind::None; }
};

/// "Completed", "Unchanged" or "Error": the one word of the run log and of the last line of a run
/// without a window.
const char* OutcomeWord(const UpdateOutcome& outcome);
/// "Completed, 48 213 bytes, 12 replacements", "Completed, live at <address>" when the public
/// address served the page, "Unchanged", or "Error: <reason>"; for a folder "Completed, 12 pages
/// published, 3 unchanged", with ", 2 removed" when pages were removed from the server.
std::string DescribeOutcome(const UpdateOutcome& outcome);
/// "Last update 03:00:00: " followed by DescribeOutcome, in local time.
std::string DescribeLastUpdate(const UpdateOutcome& outcome);
/// "2026-12-13 03:00:00 " followed by DescribeOutcome, in local time: how the Jobs window and
/// --list-jobs word a job's last run, whichever process ran it.
std::string DescribeDatedOutcome(const UpdateOutcome& outcome);
/// After a roll back that completed: "Published version 3 of 2026-12-13 03:00:00 again; the
/// source is left as it is, so the next update that finds it changed publishes it again.";
/// empty otherwise.
std::string DescribeRollback(const UpdateOutcome& outcome);
/// "schedule", "immediate", "retry", "command line", "roll back" or "source changed".
const char* TriggerName(UpdateTrigger trigger);
/// `count` with a space between groups of three digits: 48213 gives "48 213".
std::string GroupDigits(std::size_t count);
