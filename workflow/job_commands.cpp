/*
 * Carries out the jobs-folder commands that run without a window, each turning its result into the
 * program's exit status. Most of them find the jobs folder, then take either one named job or
 * every job that is enabled or broken. Runs and rollbacks share RunOneJob, which fills the
 * password in from the keyring, runs a PageRun callback under RunReported, wipes the password and
 * prints one line or one JSON object. ServeJobs instead builds an event loop around a scheduler
 * and a watched job folder. Signals reach that loop through a socket pair, and a per-user
 * scheduler lock is either taken at once or polled for every second.
 */
#include "workflow/job_commands.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <streambuf>
#include <utility>
#include <vector>

#include "platform/local_clock.h"
#include "platform/printable_text.h"
#include "platform/secret_wipe.h"
#include "platform/service_manager.h"
#include "platform/user_folders.h"
#include "transfer/internet_session.h"
#include "transfer/netrc.h"
#include "workflow/dry_run.h"
#include "workflow/job_folder.h"
#include "workflow/keyring.h"
#include "workflow/password_line.h"
#include "workflow/run_log.h"
#include "workflow/run_once.h"
#include "workflow/run_report.h"
#include "workflow/scheduler.h"
#include "workflow/scheduler_lock.h"
#include "workflow/status_line.h"
#include "workflow/update_run.h"

namespace {

/// The keyring's password for a job, or empty (a run then takes ~/.netrc or the SSH keys).
/// Only a job that has no other password hears of it: once why the keyring cannot be asked,
/// and, for each run, where its password was looked for.
std::string KeyringPassword(const std::string& name, const JobSettings& settings,
                            std::ostream& progress) {
    // Static, so it is shared across calls: under --serve the reason the keyring cannot be asked
    // is printed once for the whole process, not once per job or per run.
    static bool toldNoKeyring = false;
    KeyringAnswer answer = ReadJobPassword(name, settings);
    if (answer.password) {
        return *answer.password;
    }
    // A job that can log in without a typed password gets an empty one and prints nothing,
    // whatever the keyring answered.
    if (TypedPasswordIsOptional(settings.ftpServer, settings.ftpUser)) {
        return {};  // ~/.netrc or the SSH key logs in: the keyring is not missed
    }
    // `answered` false means the keyring could not be reached at all, as opposed to holding no
    // password for this job.
    if (!answer.answered && !toldNoKeyring) {
        toldNoKeyring = true;
        progress << "tidewell: the desktop keyring cannot be asked: "
                 << PrintableText(answer.problem) << "\n";
    }
    // Unlike the message above, this one is repeated on every call, so each run says where its
    // password was looked for.
    progress << "tidewell: " << PrintableText(name) << ": no password found: "
             << (answer.answered ? "the desktop keyring holds none for the job"
                                 : "the desktop keyring cannot be asked")
             << ", and " << PrintableText(NetrcPath()) << " has none for "
             << PrintableText(settings.ftpUser) << " on " << PrintableText(settings.ftpServer)
             << " (tidewell --set-password --job " << PrintableText(name) << " keeps one)\n"
             << std::flush;
    return {};
}

// A broken job file is reported without running anything. A usable job is run on a copy of its
// settings, so the password looked up here lives only in that copy and never in `job`.
int RunOneJob(const JobFile& job, std::ostream& result, std::ostream& progress, ResultFormat format,
              const PageRun& run) {
    if (!job.error.empty() && format == ResultFormat::Json) {
        result << BrokenJobRunJson(job.name, job.path, job.error) << "\n" << std::flush;
        return kExitFailed;
    }
    if (!job.error.empty()) {
        result << job.name << ": Error: " << PrintableText(job.error) << "\n" << std::flush;
        return kExitFailed;
    }
    JobSettings settings = job.settings;
    settings.ftpPassword = KeyringPassword(job.name, job.settings, progress);
    // RunReported wraps the run, and `reported.logged` tells whether the run log could be written;
    // the stage observer prints one progress line per stage as the run reaches it.
    const ReportedRun reported = RunReported(settings, job.name, [&] {
        return run(settings, [&](UpdateStage stage) {
            progress << "tidewell: " << job.name << ": " << StageName(stage) << "\n" << std::flush;
        });
    });
    const UpdateOutcome& outcome = reported.outcome;
    // The password is wiped as soon as the run has returned, before any line is printed.
    WipeSecret(settings.ftpPassword);
    if (!reported.logged) {
        progress << "tidewell: the run log \"" << PrintableText(RunLogPath())
                 << "\" could not be written\n";
    }
    // The if-initializer limits `rolledBack` to this check, and the line is printed only when
    // there is something to say.
    if (const std::string rolledBack = DescribeRollback(outcome); !rolledBack.empty()) {
        progress << "tidewell: " << job.name << ": " << rolledBack << "\n";
    }
    if (format == ResultFormat::Json) {
        result << RunJson(outcome, settings) << "\n" << std::flush;
        return outcome.Completed() ? kExitCompleted : kExitFailed;
    }
    // A plain completed page run, with no live address and not a site, prints just the outcome
    // word, e.g. "NAME: Completed". Any other outcome, including errors, prints its full
    // description.
    result << job.name << ": "
           << (outcome.Completed() && outcome.liveAddress.empty() && !outcome.site
                   ? std::string(OutcomeWord(outcome))
                   : PrintableText(DescribeOutcome(outcome)))
           << "\n"
           << std::flush;
    return outcome.Completed() ? kExitCompleted : kExitFailed;
}

// The message shared by the commands here that need the jobs folder when neither variable gives
// one.
std::string NoJobsFolder() {
    return "tidewell: neither XDG_CONFIG_HOME nor HOME names a folder for the jobs\n";
}

/// The journal's priorities of the lines of --serve.
constexpr int kJournalError = 3;
constexpr int kJournalInformation = 6;

// The signal socket pair: ServeJobs watches [0] and the signal handler writes to [1]. It stays at
// -1 until ServeJobs creates it, and the handler is installed only after that.
int signalPipe[2] = {-1, -1};

// The handler does nothing but write(2), which may be called from a signal handler; the byte only
// wakes the event loop. The result is ignored because a handler has nowhere to report a failure.
void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

/// The job `name` of `folder`, or none after saying on `errors` why it cannot be used.
std::optional<JobFile> NamedJob(const std::string& folder, const std::string& name,
                                std::ostream& errors) {
    // The name is checked before it is turned into a file path.
    if (!IsValidJobName(name)) {
        errors << "tidewell: \"" << PrintableText(name)
               << "\" is no job name: use letters, digits, '-', '_' and '.'\n";
        return std::nullopt;
    }
    const std::string path = JobFilePath(folder, name);
    // A job whose file is missing gets its own message, naming the path that was looked for, apart
    // from a file that exists but cannot be used.
    if (!std::filesystem::exists(path)) {
        errors << "tidewell: there is no job \"" << PrintableText(name) << "\" (no file \""
               << PrintableText(path) << "\")\n";
        return std::nullopt;
    }
    // As used here, ReadJobFile reports problems in `job.error` rather than by throwing.
    JobFile job = ReadJobFile(path);
    if (!job.error.empty()) {
        errors << "tidewell: " << PrintableText(job.error) << "\n";
        return std::nullopt;
    }
    return job;
}

// The PageRun for an ordinary update; the run is tagged UpdateTrigger::CommandLine.
PageRun UpdateRun() {
    return [](const JobSettings& settings, const StageObserver& onStage) {
        return RunUpdate(settings, UpdateTrigger::CommandLine, onStage);
    };
}

/// The --list-jobs --json line of `job`.
std::string ListedJobJson(const JobFile& job) {
    // A broken job has no schedule or next time, so both go out as null; its last outcome and its
    // error are still given.
    if (!job.error.empty()) {
        return JobJson(job.name, job.path, job.enabled, std::nullopt, std::nullopt,
                       LastOutcomeOfJob(job.name), job.error);
    }
    // Only an enabled job gets a next due time, and NextDueSecond may itself give none.
    const std::optional<std::time_t> next =
        job.enabled ? NextDueSecond(job.schedule.mode, job.schedule.time, CurrentTime())
                    : std::nullopt;
    return JobJson(job.name, job.path, job.enabled, DescribeJobSchedule(job.schedule), next,
                   LastOutcomeOfJob(job.name), "");
}

}  // namespace

// Chooses the jobs, starts the network layer and runs each chosen job through RunOneJob with an
// ordinary update.
int RunJobsOnce(const std::string& name, std::ostream& result, std::ostream& progress,
                ResultFormat format) {
    const std::string folder = JobsFolder();
    if (folder.empty()) {
        progress << NoJobsFolder();
        return kExitUsage;
    }
    std::vector<JobFile> jobs;
    if (!name.empty()) {
        std::optional<JobFile> job = NamedJob(folder, name, progress);
        if (!job) {
            return kExitUsage;
        }
        jobs.push_back(std::move(*job));
    } else {
        // Only the listing is guarded here: a job file that cannot be read arrives with its error
        // set rather than as an exception.
        try {
            for (JobFile& job : ListJobFiles(folder)) {
                // Disabled jobs are skipped, but a broken job is kept whatever it says about being
                // enabled, so its error is reported and counts as a failure.
                if (!job.error.empty() || job.enabled) {
                    jobs.push_back(std::move(job));
                }
            }
        } catch (const CFileException& error) {
            progress << "tidewell: " << PrintableText(error.Describe()) << "\n";
            return kExitUsage;
        }
        if (jobs.empty()) {
            progress << "tidewell: there are no enabled jobs in \"" << PrintableText(folder)
                     << "\"\n";
            return kExitUsage;
        }
    }
    // The network layer is started once, after the jobs are chosen and before any of them runs.
    if (!AfxSocketInit()) {
        progress << "tidewell: the network layer cannot be started\n";
        return kExitFailed;
    }
    int status = kExitCompleted;
    // Every job runs even after one has failed; one failure, a broken file included, makes the
    // whole status kExitFailed.
    for (const JobFile& job : jobs) {
        if (RunOneJob(job, result, progress, format, UpdateRun()) != kExitCompleted) {
            status = kExitFailed;
        }
    }
    return status;
}

// Unlike RunJobsOnce, this neither starts the network layer nor looks up a password: the page is
// rewritten from `job.settings` as read.
int DryRunJobs(const std::string& name, std::ostream& out, std::ostream& errors,
               ResultFormat format) {
    const std::string folder = JobsFolder();
    if (folder.empty()) {
        errors << NoJobsFolder();
        return kExitUsage;
    }
    std::vector<JobFile> jobs;
    if (!name.empty()) {
        std::optional<JobFile> job = NamedJob(folder, name, errors);
        if (!job) {
            return kExitUsage;
        }
        jobs.push_back(std::move(*job));
    } else {
        for (JobFile& job : ListJobFiles(folder)) {
            if (!job.error.empty() || job.enabled) {
                jobs.push_back(std::move(job));
            }
        }
        if (jobs.empty()) {
            errors << "tidewell: there are no enabled jobs in \"" << PrintableText(folder)
                   << "\"\n";
            return kExitUsage;
        }
    }
    // std::max keeps the numerically largest status among the pages, so which outcome wins follows
    // the values of the exit constants.
    int status = kExitCompleted;
    for (const JobFile& job : jobs) {
        int page = kExitCompleted;
        if (!job.error.empty() && format == ResultFormat::Json) {
            out << BrokenJobRunJson(job.name, job.path, job.error) << "\n";
            // Here a broken job counts as kExitUsage, not kExitFailed as in RunJobsOnce.
            page = kExitUsage;
        } else if (!job.error.empty()) {
            out << "Page \"" << PrintableText(job.name) << "\": Error: " << PrintableText(job.error)
                << "\n";
            page = kExitUsage;
        } else {
            // The label is the job name in quotes, e.g. "\"site\"" for the job site.
            page = DryRunPage(job.settings, "\"" + job.name + "\"", true, out, errors, format);
        }
        status = std::max(status, page);
    }
    return status;
}

// Reads only kept pages: neither the network layer nor the keyring is touched.
int ShowJobHistory(const std::string& name, std::ostream& out, std::ostream& errors,
                   ResultFormat format) {
    const std::string folder = JobsFolder();
    if (folder.empty()) {
        errors << NoJobsFolder();
        return kExitUsage;
    }
    const std::optional<JobFile> job = NamedJob(folder, name, errors);
    return job ? PrintHistory(job->settings, out, format) : kExitUsage;
}

// Reuses RunOneJob with a PageRun that captures `version` by value, so a rollback gets the same
// keyring lookup, run log, progress lines and exit statuses as an update.
int RollBackJob(const std::string& name, int version, std::ostream& result, std::ostream& progress,
                ResultFormat format) {
    const std::string folder = JobsFolder();
    if (folder.empty()) {
        progress << NoJobsFolder();
        return kExitUsage;
    }
    const std::optional<JobFile> job = NamedJob(folder, name, progress);
    if (!job) {
        return kExitUsage;
    }
    if (!AfxSocketInit()) {
        progress << "tidewell: the network layer cannot be started\n";
        return kExitFailed;
    }
    return RunOneJob(*job, result, progress, format,
                     [version](const JobSettings& settings, const StageObserver& onStage) {
                         return RunRollback(settings, version, onStage);
                     });
}

// Prints a headline and a table in the line format, or bare JSON lines. An empty jobs folder is
// reported on `errors` but still exits with kExitCompleted.
int ListJobs(std::ostream& out, std::ostream& errors, ResultFormat format) {
    const std::string folder = JobsFolder();
    if (folder.empty()) {
        errors << NoJobsFolder();
        return kExitUsage;
    }
    std::vector<JobFile> jobs;
    try {
        jobs = ListJobFiles(folder);
    } catch (const CFileException& error) {
        errors << "tidewell: " << PrintableText(error.Describe()) << "\n";
        return kExitUsage;
    }
    if (jobs.empty()) {
        errors << "tidewell: there are no jobs in \"" << PrintableText(folder) << "\"\n";
        return kExitCompleted;
    }
    // The JSON form returns before the lock headline, so its output holds nothing but one JSON
    // line per job.
    if (format == ResultFormat::Json) {
        for (const JobFile& job : jobs) {
            out << ListedJobJson(job) << "\n";
        }
        return kExitCompleted;
    }
    // The lock is only asked who holds it; it is never acquired here, so listing never blocks a
    // scheduler.
    const CSchedulerLock lock(folder, "tidewell --list-jobs");
    if (lock.HeldElsewhere()) {
        out << "The schedules run in " << PrintableText(lock.Holder()) << ".\n";
    } else {
        out << "No process runs the schedules now (a Tidewell window or tidewell --serve "
               "does).\n";
    }
    // One row per job under a header, each column as wide as its widest text.
    std::vector<std::vector<std::string>> rows = {
        {"NAME", "ENABLED", "WATCH", "SCHEDULE", "NEXT", "LAST"}};
    // A broken job fills its columns with "-" and puts its error in LAST.
    for (const JobFile& job : jobs) {
        if (!job.error.empty()) {
            rows.push_back({job.name, "-", "-", "-", "-", "Error: " + PrintableText(job.error)});
            continue;
        }
        // Stays "never due" when the job is enabled but NextDueSecond gives no time.
        std::string next = "never due";
        if (!job.enabled) {
            next = "disabled";
        } else if (const auto due =
                       NextDueSecond(job.schedule.mode, job.schedule.time, CurrentTime())) {
            next = DescribeMoment(*due);
        }
        const std::optional<std::string> last = LastRunOfJob(job.name);
        rows.push_back({job.name, job.enabled ? "yes" : "no",
                        job.settings.publish.watch ? "yes" : "no",
                        DescribeJobSchedule(job.schedule), next,
                        last ? PrintableText(*last) : std::string("never")});
    }
    // The widths are sized from the header row; every row pushed above has the same six cells.
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            widths[column] = std::max(widths[column], row[column].size());
        }
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t column = 0; column < row.size(); ++column) {
            line += row[column];
            if (column + 1 < row.size()) {
                // Pads to the column's widest text plus two spaces and leaves the last column
                // unpadded. With "backup" as the widest name, the name "site" gets 6 - 4 + 2 = 4
                // spaces.
                line += std::string(widths[column] - row[column].size() + 2, ' ');
            }
        }
        out << line << "\n";
    }
    return kExitCompleted;
}

// Checks that the job exists and that its file can be used before reading any password, so a bad
// name never prompts.
int SetJobPassword(const std::string& name, std::istream& input, std::ostream& out,
                   std::ostream& errors) {
    const std::string folder = JobsFolder();
    if (folder.empty()) {
        errors << NoJobsFolder();
        return kExitUsage;
    }
    if (!IsValidJobName(name) || !std::filesystem::exists(JobFilePath(folder, name))) {
        errors << "tidewell: there is no job \"" << PrintableText(name) << "\" in \""
               << PrintableText(folder) << "\"\n";
        return kExitUsage;
    }
    // The password is kept for the server and user the job names.
    const JobFile job = ReadJobFile(JobFilePath(folder, name));
    if (!job.error.empty()) {
        errors << "tidewell: the job \"" << name
               << "\" cannot be used: " << PrintableText(job.error) << "\n";
        return kExitUsage;
    }
    std::string password;
    // A non-empty `problem` means the line was refused. The buffer is still wiped, since it may
    // hold part of what was typed.
    const std::string problem =
        ReadPasswordLine(input, password, "Password of the job \"" + name + "\": ");
    if (!problem.empty()) {
        WipeSecret(password);
        errors << "tidewell: " << problem << "; the keyring was left as it was\n";
        return kExitUsage;
    }
    // The key comes from the job's server and user, so a job whose file names another server or
    // user no longer finds this password.
    const KeyringAnswer answer = StoreJobPassword(name, job.settings, password);
    WipeSecret(password);
    if (!answer.answered) {
        errors << "tidewell: the password was not stored: " << PrintableText(answer.problem)
               << "\n";
        return kExitUsage;
    }
    out << "The password of the job \"" << name << "\" is in the keyring.\n";
    return kExitCompleted;
}

// Needs no jobs folder; the password is keyed by user and host alone.
int SetSmtpPassword(const std::string& login, std::istream& input, std::ostream& out,
                    std::ostream& errors) {
    // Split at the last '@', so the user may itself contain '@': "u@x@h" gives the user "u@x" and
    // the host "h".
    const std::size_t at = login.rfind('@');
    // Refuses a login with no '@', an empty user ("@h", at == 0) or an empty host ("u@", '@'
    // last).
    if (at == std::string::npos || at == 0 || at + 1 == login.size()) {
        errors << "tidewell: \"" << PrintableText(login) << "\" is not USER@HOST\n";
        return kExitUsage;
    }
    std::string password;
    // Exactly one line is read, with no prompt, and an empty line is refused.
    if (!std::getline(input, password) || password.empty()) {
        errors << "tidewell: no password on standard input (one line is read)\n";
        return kExitUsage;
    }
    // Drops the carriage return of a line that ended in CRLF, so it does not become part of the
    // password.
    if (password.back() == '\r') {
        password.pop_back();
    }
    const KeyringAnswer answer =
        StoreKeyringSecret(SmtpKeyringKey(login.substr(0, at), login.substr(at + 1)), password);
    WipeSecret(password);
    if (!answer.answered) {
        errors << "tidewell: the password was not stored: " << PrintableText(answer.problem)
               << "\n";
        return kExitUsage;
    }
    out << "The password of \"" << PrintableText(login) << "\" is in the keyring.\n";
    return kExitCompleted;
}

namespace {

/// Puts the local date and time in front of every line written through it, so that a
/// long-running --serve tells when each thing happened (a journal without times of its own, a
/// terminal, a file). Each line goes out once ended.
class TimeStampedLines : public std::streambuf {
public:
    explicit TimeStampedLines(std::ostream& target) : target_(target) {}

protected:
    // With no put area set, every character written arrives here one at a time. The stamp is
    // written at the first character of a line, so it gives the time that line began, not when the
    // previous one ended.
    int overflow(int c) override {
        if (c == traits_type::eof()) {
            return 0;
        }
        if (atLineStart_) {
            target_ << LocalTimestamp(CurrentTime()) << ' ';
            atLineStart_ = false;
        }
        target_.put(static_cast<char>(c));
        // Flushing at each newline lets a journal, terminal or file see every line as soon as it
        // is complete.
        if (c == '\n') {
            atLineStart_ = true;
            target_.flush();
        }
        return c;
    }
    // Lets std::flush on the wrapping stream reach the target.
    int sync() override {
        target_.flush();
        return 0;
    }

private:
    std::ostream& target_;
    // Starts true so that the very first character is stamped as well.
    bool atLineStart_ = true;
};

}  // namespace

// Prepares the event loop, then holds the scheduler lock or waits for it, and blocks in
// QCoreApplication::exec until a signal quits the loop.
int ServeJobs(std::ostream& untimedProgress) {
    // `timed` is declared before `progress`, which writes through it, so it outlives that stream.
    TimeStampedLines timed(untimedProgress);
    std::ostream progress(&timed);
    const std::string folder = JobsFolder();
    if (folder.empty()) {
        progress << NoJobsFolder();
        return kExitUsage;
    }
    if (!AfxSocketInit()) {
        progress << "tidewell: the network layer cannot be started\n";
        return kExitFailed;
    }
    // SIGTERM and SIGINT reach the event loop through a pipe: the handler only writes a byte.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        progress << "tidewell: cannot watch for signals\n";
        return kExitFailed;
    }
    // Any byte arriving on the read end quits the event loop. The byte is never read, since the
    // loop ends anyway.
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume rather than fail with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    CScheduler scheduler;
    CJobFolder jobs(&scheduler, folder);
    // The folder asks for each job's password through KeyringPassword, so its messages go out
    // timestamped on `progress`.
    jobs.SetPasswordLookup([&progress](const std::string& name, const JobSettings& settings) {
        return KeyringPassword(name, settings, progress);
    });
    // Under systemd the lines go to the journal with the job and its outcome as fields, and
    // the service manager hears what the service does.
    const bool journal = StandardErrorIsJournal();
    // A line goes to `progress` when stderr is not the journal or when sending the entry failed,
    // so no line is lost.
    const auto say = [journal, &progress](
                         const std::string& line, int priority,
                         const std::vector<std::pair<std::string, std::string>>& fields) {
        if (!journal || !SendJournalEntry(line, priority, fields)) {
            progress << "tidewell: " << line << "\n" << std::flush;
        }
    };
    // Each stage is also sent to the service manager as its status text.
    QObject::connect(&scheduler, &CScheduler::StageChanged,
                     [say](const std::string& name, const std::string& stage) {
                         say(name + ": " + stage, kJournalInformation, {{"JOB", name}});
                         NotifyServiceManager("STATUS=" + PrintableText(name) + ": " + stage);
                     });
    QObject::connect(&scheduler, &CScheduler::RunFinished,
                     [say](const std::string& name, const UpdateOutcome& outcome) {
                         const std::string line = name + ": " +
                                                  PrintableText(DescribeOutcome(outcome)) + " (" +
                                                  TriggerName(outcome.trigger) + ")";
                         // A failed run is logged with error priority, a completed one with
                         // information priority.
                         say(line, outcome.Completed() ? kJournalInformation : kJournalError,
                             {{"JOB", name}, {"OUTCOME", OutcomeWord(outcome)}});
                         NotifyServiceManager("STATUS=Last run: " + line);
                     });
    // Declared outside the if so the timer lives until the event loop ends.
    QTimer watchdog;
    if (const auto interval = ServiceWatchdogInterval()) {
        // Twice per interval, from the event loop: a loop that hangs stops the pings.
        QObject::connect(&watchdog, &QTimer::timeout, [] { NotifyServiceManager("WATCHDOG=1"); });
        // Half the interval's count divided by 1000, clamped to at least 1 and at most INT_MAX for
        // QTimer's int: a count of 30000000 gives 15000.
        const long long halfMs = std::clamp<long long>(interval->count() / 2000, 1, INT_MAX);
        watchdog.start(static_cast<int>(halfMs));
    }
    // What each job file was at the last rescan (its error; empty when usable): a job added,
    // removed, broken or mended is said once, when it changes, never again at each rescan.
    std::map<std::string, std::string> known;
    // On the first scan, usable jobs are not announced as added; only broken ones are reported.
    bool firstScan = true;
    QObject::connect(&jobs, &CJobFolder::Changed, [&jobs, &progress, &known, &firstScan] {
        std::map<std::string, std::string> now;
        for (const JobFile& job : jobs.Jobs()) {
            now[job.name] = job.error;
            const auto before = known.find(job.name);
            // A name not seen at the last scan: either broken from the start or newly added.
            if (before == known.end()) {
                if (!job.error.empty()) {
                    progress << "tidewell: " << job.name << ": Error: " << PrintableText(job.error)
                             << "\n";
                } else if (!firstScan) {
                    progress << "tidewell: " << job.name << ": added ("
                             << (job.enabled ? DescribeJobSchedule(job.schedule) : "disabled")
                             << ")\n";
                }
            } else if (before->second != job.error) {
                if (job.error.empty()) {
                    progress << "tidewell: " << job.name << ": the job file can be used again ("
                             << (job.enabled ? DescribeJobSchedule(job.schedule) : "disabled")
                             << ")\n";
                } else {
                    progress << "tidewell: " << job.name << ": Error: " << PrintableText(job.error)
                             << "\n";
                }
            }
        }
        // Names in the last scan that are gone now are reported as removed.
        for (const auto& [name, error] : known) {
            if (now.count(name) == 0) {
                progress << "tidewell: " << name << ": removed\n";
            }
        }
        known = std::move(now);
        firstScan = false;
        progress << std::flush;
    });

    // Owner-only, as every folder of the program: job files may hold a public address with
    // its password.
    if (!MakeFolders(folder, 0700) || ::chmod(folder.c_str(), 0700) != 0) {
        progress << "tidewell: the jobs folder \"" << PrintableText(folder)
                 << "\" cannot be made: " << std::strerror(errno) << "\n";
        return kExitUsage;
    }
    // The Changed handler above is connected before `begin` runs, so the first Rescan is reported
    // with `firstScan` still true. The jobs are loaded and watched before the scheduler starts
    // ticking.
    CSchedulerLock lock(folder, "tidewell --serve");
    const auto begin = [&] {
        progress << "tidewell: running the jobs of \"" << PrintableText(folder) << "\"\n"
                 << std::flush;
        jobs.Rescan();
        jobs.Watch();
        scheduler.StartTicking();
        NotifyServiceManager("READY=1\nSTATUS=Running the jobs of " + PrintableText(folder));
    };
    // Declared at function scope so it keeps polling for as long as the event loop runs.
    QTimer waitForLock;
    if (lock.TryAcquire()) {
        begin();
    } else {
        const std::string holder = lock.Holder();
        progress << "tidewell: the jobs are run by "
                 << (holder.empty() ? std::string("another process") : holder)
                 << "; waiting until it ends\n"
                 << std::flush;
        // Started as far as the service manager goes: the wait may be long.
        NotifyServiceManager("READY=1\nSTATUS=Waiting: the jobs are run by " +
                             (holder.empty() ? std::string("another process") : holder));
        // Tries the lock once a second and stops the timer once it is held, so `begin` runs only
        // once.
        QObject::connect(&waitForLock, &QTimer::timeout, [&] {
            if (lock.TryAcquire()) {
                waitForLock.stop();
                begin();
            }
        });
        waitForLock.start(1000);
    }
    // Returns only after a signal's byte has made the notifier quit the loop.
    QCoreApplication::exec();
    NotifyServiceManager("STOPPING=1");
    progress << "tidewell: stopped\n" << std::flush;
    return kExitCompleted;
}
