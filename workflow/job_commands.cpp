#include "workflow/job_commands.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/local_clock.h"
#include "platform/printable_text.h"
#include "platform/secret_wipe.h"
#include "platform/user_folders.h"
#include "transfer/internet_session.h"
#include "workflow/job_folder.h"
#include "workflow/keyring.h"
#include "workflow/password_line.h"
#include "workflow/run_log.h"
#include "workflow/run_once.h"
#include "workflow/scheduler.h"
#include "workflow/scheduler_lock.h"
#include "workflow/status_line.h"
#include "workflow/update_run.h"

namespace {

/// The keyring's password for a job, or empty (a run then takes ~/.netrc or the SSH keys).
/// Says once on `progress` why the keyring cannot be asked.
std::string KeyringPassword(const std::string& name, const JobSettings& settings,
                            std::ostream& progress) {
    static bool toldNoKeyring = false;
    KeyringAnswer answer = ReadJobPassword(name, settings);
    if (!answer.answered && !toldNoKeyring) {
        toldNoKeyring = true;
        progress << "tidewell: " << PrintableText(answer.problem)
                 << "; passwords come from ~/.netrc\n"
                 << std::flush;
    }
    return answer.password.value_or(std::string());
}

int RunOneJob(const JobFile& job, std::ostream& result, std::ostream& progress,
              const PageRun& run) {
    if (!job.error.empty()) {
        result << job.name << ": Error: " << PrintableText(job.error) << "\n" << std::flush;
        return kExitFailed;
    }
    JobSettings settings = job.settings;
    settings.ftpPassword = KeyringPassword(job.name, job.settings, progress);
    UpdateOutcome outcome = run(settings, [&](UpdateStage stage) {
        progress << "tidewell: " << job.name << ": " << StageName(stage) << "\n" << std::flush;
    });
    WipeSecret(settings.ftpPassword);
    outcome.job = job.name;
    if (!AppendRunLog(outcome)) {
        progress << "tidewell: the run log \"" << PrintableText(RunLogPath())
                 << "\" could not be written\n";
    }
    result << job.name << ": "
           << (outcome.Completed() && outcome.liveAddress.empty() && !outcome.site
                   ? std::string(OutcomeWord(outcome))
                   : PrintableText(DescribeOutcome(outcome)))
           << "\n"
           << std::flush;
    return outcome.Completed() ? kExitCompleted : kExitFailed;
}

std::string NoJobsFolder() {
    return "tidewell: neither XDG_CONFIG_HOME nor HOME names a folder for the jobs\n";
}

int signalPipe[2] = {-1, -1};

void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

/// The job `name` of `folder`, or none after saying on `errors` why it cannot be used.
std::optional<JobFile> NamedJob(const std::string& folder, const std::string& name,
                                std::ostream& errors) {
    if (!IsValidJobName(name)) {
        errors << "tidewell: \"" << PrintableText(name)
               << "\" is no job name: use letters, digits, '-', '_' and '.'\n";
        return std::nullopt;
    }
    const std::string path = JobFilePath(folder, name);
    if (!std::filesystem::exists(path)) {
        errors << "tidewell: there is no job \"" << PrintableText(name) << "\" (no file \""
               << PrintableText(path) << "\")\n";
        return std::nullopt;
    }
    JobFile job = ReadJobFile(path);
    if (!job.error.empty()) {
        errors << "tidewell: " << PrintableText(job.error) << "\n";
        return std::nullopt;
    }
    return job;
}

PageRun UpdateRun() {
    return [](const JobSettings& settings, const StageObserver& onStage) {
        return RunUpdate(settings, UpdateTrigger::CommandLine, onStage);
    };
}

}  // namespace

int RunJobsOnce(const std::string& name, std::ostream& result, std::ostream& progress) {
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
        try {
            for (JobFile& job : ListJobFiles(folder)) {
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
    if (!AfxSocketInit()) {
        progress << "tidewell: the network layer cannot be started\n";
        return kExitFailed;
    }
    int status = kExitCompleted;
    for (const JobFile& job : jobs) {
        if (RunOneJob(job, result, progress, UpdateRun()) != kExitCompleted) {
            status = kExitFailed;
        }
    }
    return status;
}

int ShowJobHistory(const std::string& name, std::ostream& out, std::ostream& errors) {
    const std::string folder = JobsFolder();
    if (folder.empty()) {
        errors << NoJobsFolder();
        return kExitUsage;
    }
    const std::optional<JobFile> job = NamedJob(folder, name, errors);
    return job ? PrintHistory(job->settings, out) : kExitUsage;
}

int RollBackJob(const std::string& name, int version, std::ostream& result,
                std::ostream& progress) {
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
    return RunOneJob(*job, result, progress,
                     [version](const JobSettings& settings, const StageObserver& onStage) {
                         return RunRollback(settings, version, onStage);
                     });
}

int ListJobs(std::ostream& out, std::ostream& errors) {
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
    for (const JobFile& job : jobs) {
        out << job.name << "  ";
        if (!job.error.empty()) {
            out << "Error: " << PrintableText(job.error) << "\n";
            continue;
        }
        out << DescribeJobSchedule(job.schedule) << "  ";
        if (!job.enabled) {
            out << "disabled";
        } else if (const auto due =
                       NextDueSecond(job.schedule.mode, job.schedule.time, CurrentTime())) {
            out << "next " << DescribeMoment(*due);
        } else {
            out << "never due";
        }
        const std::optional<std::string> last = LastRunOfJob(job.name);
        out << "  last " << (last ? PrintableText(*last) : std::string("never")) << "\n";
    }
    return kExitCompleted;
}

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
    const std::string problem =
        ReadPasswordLine(input, password, "Password of the job \"" + name + "\": ");
    if (!problem.empty()) {
        WipeSecret(password);
        errors << "tidewell: " << problem << "; the keyring was left as it was\n";
        return kExitUsage;
    }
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

int ServeJobs(std::ostream& progress) {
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
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    CScheduler scheduler;
    CJobFolder jobs(&scheduler, folder);
    jobs.SetPasswordLookup([&progress](const std::string& name, const JobSettings& settings) {
        return KeyringPassword(name, settings, progress);
    });
    QObject::connect(&scheduler, &CScheduler::StageChanged,
                     [&progress](const std::string& name, const std::string& stage) {
                         progress << "tidewell: " << name << ": " << stage << "\n" << std::flush;
                     });
    QObject::connect(&scheduler, &CScheduler::RunFinished,
                     [&progress](const std::string& name, const UpdateOutcome& outcome) {
                         progress << "tidewell: " << name << ": "
                                  << PrintableText(DescribeOutcome(outcome)) << " ("
                                  << TriggerName(outcome.trigger) << ")\n"
                                  << std::flush;
                     });
    QObject::connect(&jobs, &CJobFolder::Changed, [&jobs, &progress] {
        for (const JobFile& job : jobs.Jobs()) {
            if (!job.error.empty()) {
                progress << "tidewell: " << job.name << ": Error: " << PrintableText(job.error)
                         << "\n"
                         << std::flush;
            }
        }
    });

    // Owner-only, as every folder of the program: job files may hold a public address with
    // its password.
    if (!MakeFolders(folder, 0700) || ::chmod(folder.c_str(), 0700) != 0) {
        progress << "tidewell: the jobs folder \"" << PrintableText(folder)
                 << "\" cannot be made: " << std::strerror(errno) << "\n";
        return kExitUsage;
    }
    CSchedulerLock lock(folder, "tidewell --serve");
    const auto begin = [&] {
        progress << "tidewell: running the jobs of \"" << PrintableText(folder) << "\"\n"
                 << std::flush;
        jobs.Rescan();
        jobs.Watch();
        scheduler.StartTicking();
    };
    QTimer waitForLock;
    if (lock.TryAcquire()) {
        begin();
    } else {
        const std::string holder = lock.Holder();
        progress << "tidewell: the jobs are run by "
                 << (holder.empty() ? std::string("another process") : holder)
                 << "; waiting until it ends\n"
                 << std::flush;
        QObject::connect(&waitForLock, &QTimer::timeout, [&] {
            if (lock.TryAcquire()) {
                waitForLock.stop();
                begin();
            }
        });
        waitForLock.start(1000);
    }
    QCoreApplication::exec();
    progress << "tidewell: stopped\n" << std::flush;
    return kExitCompleted;
}
