#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "workflow/job_settings.h"
#include "workflow/update_outcome.h"

/// Where every run of a page ends up, whoever started it (--run-once, --serve, the window's
/// schedule, its "Update Immediately"): the run log, and the people and monitors the job's
/// NOTIFY and PINGURL name (with notify.ini filling in the keys the job's file lacks).
///
/// The dead-man address hears of every run: ".../start" as it begins, the address itself when
/// it completes (Unchanged included), ".../fail" with the reason when it fails. The NOTIFY
/// targets hear only of changes: a failure after a success or as the job's first run, and the
/// first success after failures (a recovery), never of each success nor twice of failures in a
/// row. Whether the job is failing is kept in the state folder ("notify/<state name>"), so
/// that runs of several processes (a timer's --run-once, --serve) count together.
///
/// Messages go out in the order of the runs on one thread of their own: a run never waits
/// for them, and one that cannot be sent (a server down, a refused login) goes into the run
/// log with its reason, never into the run's outcome or exit status.

/// What RunReported did.
struct ReportedRun {
    UpdateOutcome outcome;
    /// The run's line went into the run log.
    bool logged = false;
};

/// Pings ".../start", calls `run`, names the outcome after `job` (when not empty), appends it
/// to the run log, then queues what the outcome asks for. Call on the thread that runs the
/// page; `run` is called exactly once.
ReportedRun RunReported(const JobSettings& settings, const std::string& job,
                        const std::function<UpdateOutcome()>& run);

/// Waits until every queued message went out or failed, at most `limit`; true when none is
/// left. A program that ends calls it, so that the last run's messages are not lost.
bool WaitForReports(std::chrono::seconds limit);

/// The notice a NOTIFY target gets about a run, if any.
enum class RunNotice { None, Failure, Recovery };

/// What `outcome` means for the targets when the job was failing before (`wasFailing`); the
/// first run of a job counts as coming after a success.
RunNotice NoticeFor(bool wasFailing, const UpdateOutcome& outcome);

/// The keyring entry that holds the password of `user` at the mail server `host`:
/// "smtp:USER@HOST".
std::string SmtpKeyringKey(const std::string& user, const std::string& host);
