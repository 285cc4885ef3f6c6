#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "workflow/json_records.h"

/// The commands of the jobs folder without a window. Each returns the program's exit status:
/// kExitCompleted, kExitFailed or kExitUsage (workflow/run_once.h).

/// Runs the job `name` (or, with `name` empty, every enabled job in turn by name) once, now:
/// one line per step to `progress`, one outcome line per job to `result` ("NAME: Completed"
/// or "NAME: Error: <reason>"). The password comes from the keyring, else ~/.netrc, else (SFTP)
/// the keys and agent. kExitFailed when any job failed; kExitUsage when the named job does not
/// exist or its file cannot be used, or there are no jobs at all. With ResultFormat::Json one
/// RunJson line per job instead.
int RunJobsOnce(const std::string& name, std::ostream& result, std::ostream& progress,
                ResultFormat format = ResultFormat::Lines);

/// Rewrites the page of the job `name` (or, with `name` empty, of every enabled job in turn)
/// as RunJobsOnce would, writing and uploading nothing, and prints what DryRunPage prints for
/// each. The worst status of the pages: kExitUsage for an unknown job or one whose file cannot
/// be used (a malformed pattern among them), kExitFailed when a rule failed.
int DryRunJobs(const std::string& name, std::ostream& out, std::ostream& errors,
               ResultFormat format = ResultFormat::Lines);

/// Lists the pages kept of the job `name`, newest first (see PrintHistory); kExitUsage when the
/// job does not exist or its file cannot be used.
int ShowJobHistory(const std::string& name, std::ostream& out, std::ostream& errors,
                   ResultFormat format = ResultFormat::Lines);

/// Publishes a kept page of the job `name` again (`version`, or with 0 the one before the live
/// page), with the lines, log and exit statuses of RunJobsOnce for one job.
int RollBackJob(const std::string& name, int version, std::ostream& result, std::ostream& progress,
                ResultFormat format = ResultFormat::Lines);

/// One line per job: name, schedule, next due time, last outcome from the run log; a disabled
/// job says so, a broken one its reason. With ResultFormat::Json one JobJson line per job.
int ListJobs(std::ostream& out, std::ostream& errors, ResultFormat format = ResultFormat::Lines);

/// Reads one line from `input` (see ReadPasswordLine) and keeps it in the keyring as the password
/// of the job `name` for the server and user its file names. A line that is no password leaves
/// the keyring as it was and exits with kExitUsage.
int SetJobPassword(const std::string& name, std::istream& input, std::ostream& out,
                   std::ostream& errors);

/// Reads one line from `input` and keeps it in the keyring as the password of the mail
/// server login `login` ("USER@HOST", split at its last '@'; see SmtpKeyringKey).
int SetSmtpPassword(const std::string& login, std::istream& input, std::ostream& out,
                    std::ostream& errors);

/// Runs the schedules of every enabled job until SIGTERM or SIGINT, with no window: stage and
/// outcome lines to `progress`, the run log as usual, retries as in the window. Job files
/// added, changed or removed are picked up while it runs. While another process runs the jobs
/// (the per-user lock), it waits and takes over when that one ends. Returns kExitCompleted
/// after a signal.
int ServeJobs(std::ostream& progress);
