/*
 * Runs the commands that need no window: reading a password file, an update or a roll back from a
 * settings file, a dry run, and a listing of kept history. RunOnce and RollBackOnce both pass a
 * PageRun to RunFromSettingsFile. That function reads and checks the settings, reads the password
 * and starts the network layer. It then hands the run to RunReported with an observer that prints
 * one progress line per step, wipes the password afterwards and turns the outcome into an exit
 * status. Any problem with the settings or password file returns kExitUsage before the network is
 * touched.
 */
#include "workflow/run_once.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/file_exception.h"
#include "platform/printable_text.h"
#include "platform/secret_wipe.h"
#include "transfer/internet_session.h"
#include "workflow/dry_run.h"
#include "workflow/json_records.h"
#include "workflow/page_history.h"
#include "workflow/pattern_check.h"
#include "workflow/pinned_key.h"
#include "workflow/run_log.h"
#include "workflow/run_report.h"
#include "workflow/settings_file.h"
#include "workflow/site_history.h"
#include "workflow/site_run.h"
#include "workflow/update_run.h"

namespace {

// The C library's text for an errno value, used to end a message with the system's reason.
std::string SystemReason(int error) {
    return std::strerror(error);
}

}  // namespace

// O_NOFOLLOW makes open fail when `path` is a symbolic link. The checks below run on the open
// descriptor, so the file checked is the very file that is read.
std::string ReadPasswordFile(const std::string& path) {
    // Not blocking: a FIFO put where the file belongs is refused by the check below, never
    // waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        throw std::runtime_error("Cannot read the password file \"" + path +
                                 "\": " + SystemReason(errno));
    }
    struct stat status;
    const bool statted = ::fstat(fd, &status) == 0;
    std::string problem;
    // The checks run in order and only the first problem found is reported. `status.st_mode & 077`
    // is any group or other permission bit: mode 0640 has 040 set and is refused, while 0600
    // passes.
    if (!statted || !S_ISREG(status.st_mode)) {
        problem = "it is not a regular file";
    } else if (status.st_uid != ::getuid()) {
        problem = "it belongs to another user";
    } else if ((status.st_mode & 077) != 0) {
        problem = "others may read or change it (chmod 600 it)";
    }
    std::string content;
    // Room for one read and more: a growing string would leave copies of the password behind.
    content.reserve(8192);
    if (problem.empty()) {
        char buffer[4096];
        // Reads 4096-byte chunks until end of file, an error, or a chunk that holds a line feed.
        // The rest of the file after that chunk is never read. A read cut short by a signal
        // (EINTR) is simply tried again.
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                problem = SystemReason(errno);
                break;
            }
            content.append(buffer, static_cast<std::size_t>(got));
            if (content.find('\n') != std::string::npos) {
                break;
            }
        }
        // The stack buffer still holds the last chunk read, so it is wiped whatever the outcome.
        WipeBytes(buffer, sizeof buffer);
    }
    ::close(fd);
    if (!problem.empty()) {
        // Part of the file may already have been read when an error stops the loop, so the content
        // is wiped before the throw.
        WipeSecret(content);
        throw std::runtime_error("The password file \"" + path + "\" cannot be used: " + problem);
    }
    // The password ends at the first CR or LF: "pw\r\nrest" gives "pw". A file with no line end
    // gives all its content, and an empty file gives an empty password.
    const std::size_t end = content.find_first_of("\r\n");
    std::string password = content.substr(0, end);
    WipeSecret(content);
    return password;
}

namespace {

/// Reads the settings file and the password as RunOnce does, then `run`s with a progress line
/// per step, logs the outcome and prints its last line.
int RunFromSettingsFile(const std::string& settingsPath, const std::string& passwordFile,
                        std::ostream& result, std::ostream& progress, ResultFormat format,
                        const PageRun& run, bool rewrites) {
    JobSettings settings;
    try {
        settings = ReadJobSettings(settingsPath);
    } catch (const CFileException& error) {
        progress << "tidewell: " << PrintableText(error.Describe()) << "\n";
        return kExitUsage;
    }
    try {
        // This only prints a note about the pinned-key setting; the run still goes on.
        if (SettingsReader::Load(settingsPath).Has(kPinnedKeySetting)) {
            progress << "tidewell: " << PrintableText(PinnedKeySettingNote(settingsPath)) << "\n";
        }
    } catch (const CFileException&) {
        // Read a moment ago; a file gone since then fails the run's own steps.
    }
    // MissingRequiredSetting gives the name of the first missing value, or null when none is
    // missing.
    if (const char* missing = MissingRequiredSetting(settings)) {
        progress << "tidewell: the settings file \"" << PrintableText(settingsPath) << "\" has no "
                 << missing << " value\n";
        return kExitUsage;
    }
    // `rewrites` is false for a roll back, which publishes a page already kept and runs no rules.
    // Only an update with rules switched on is checked here.
    if (rewrites && settings.replaceEnabled != 0) {
        if (const std::string refused = RefusedRulesReason(settings, false); !refused.empty()) {
            progress << "tidewell: " << PrintableText(refused) << "\n";
            return kExitUsage;
        }
        // Rule 1 keeps the reading stored settings rely on; the run says what it reads.
        for (const std::string& warning : PatternWarnings(settings)) {
            progress << "tidewell: " << PrintableText(warning) << "\n";
        }
    }
    // The password is read only after every settings check has passed, so a refused settings file
    // never causes the secret to be read.
    try {
        if (!passwordFile.empty()) {
            settings.ftpPassword = ReadPasswordFile(passwordFile);
        }
    } catch (const std::runtime_error& error) {
        progress << "tidewell: " << PrintableText(error.what()) << "\n";
        return kExitUsage;
    }
    // This fails with kExitFailed, not kExitUsage. It returns before RunReported, so no log line
    // is written and no notice is sent.
    if (!AfxSocketInit()) {
        progress << "tidewell: the network layer cannot be started\n";
        return kExitFailed;
    }

    // Captures `settings` by reference and is called while `run` works through its steps.
    // Replacing prints only the stage name, and each line is flushed so it shows at once.
    const StageObserver onStage = [&](UpdateStage stage) {
        progress << "tidewell: " << StageName(stage);
        switch (stage) {
            case UpdateStage::Reading:
                progress << " \"" << PrintableText(settings.sourcePath) << "\"";
                break;
            case UpdateStage::Writing:
                progress << " into \"" << PrintableText(settings.targetDirectory) << "\"";
                break;
            case UpdateStage::Uploading:
                progress << " to " << PrintableText(settings.ftpServer) << " folder \""
                         << PrintableText(settings.ftpDirectory) << "\"";
                break;
            case UpdateStage::Replacing:
                break;
        }
        progress << "\n" << std::flush;
    };
    // An empty job name makes RunReported name the run by its settings file. RunReported writes
    // the log line and sends any pings and notices.
    const ReportedRun reported = RunReported(settings, "", [&] { return run(settings, onStage); });
    const UpdateOutcome& outcome = reported.outcome;
    // The password is no longer needed once the run has ended. RunJson below gets the settings
    // with the password already wiped.
    WipeSecret(settings.ftpPassword);
    // A log that cannot be written is only reported here; the exit status still follows the
    // outcome.
    if (!reported.logged) {
        progress << "tidewell: the run log \"" << PrintableText(RunLogPath())
                 << "\" could not be written\n";
    }
    if (const std::string rolledBack = DescribeRollback(outcome); !rolledBack.empty()) {
        progress << "tidewell: " << rolledBack << "\n";
    }
    // With Json the outcome line is replaced by the JSON line, but the exit status is chosen the
    // same way.
    if (format == ResultFormat::Json) {
        result << RunJson(outcome, settings) << "\n" << std::flush;
        return outcome.Completed() ? kExitCompleted : kExitFailed;
    }
    // A page proven live says where: "Completed, live at <address>".
    // A site says how many pages: "Completed, 12 pages published, 3 unchanged".
    result << (outcome.Completed() && outcome.liveAddress.empty() && !outcome.site
                   ? std::string(OutcomeWord(outcome))
                   : PrintableText(DescribeOutcome(outcome)))
           << "\n"
           << std::flush;
    return outcome.Completed() ? kExitCompleted : kExitFailed;
}

}  // namespace

// An update marked as started from the command line, with rule checks on.
int RunOnce(const std::string& settingsPath, const std::string& passwordFile, std::ostream& result,
            std::ostream& progress, ResultFormat format) {
    return RunFromSettingsFile(
        settingsPath, passwordFile, result, progress, format,
        [](const JobSettings& settings, const StageObserver& onStage) {
            return RunUpdate(settings, UpdateTrigger::CommandLine, onStage);
        },
        true);
}

// Reads no password and starts no network. When the settings file does not name itself, the path
// it was read from is filled in. The quoted path becomes the label DryRunPage prints.
int DryRunSettings(const std::string& settingsPath, std::ostream& out, std::ostream& errors,
                   ResultFormat format) {
    JobSettings settings;
    try {
        settings = ReadJobSettings(settingsPath);
    } catch (const CFileException& error) {
        errors << "tidewell: " << PrintableText(error.Describe()) << "\n";
        return kExitUsage;
    }
    if (settings.settingsPath.empty()) {
        settings.settingsPath = settingsPath;
    }
    return DryRunPage(settings, "\"" + settingsPath + "\"", false, out, errors, format);
}

// `version` is captured by value for the PageRun. `rewrites` is false because a roll back runs no
// rules.
int RollBackOnce(const std::string& settingsPath, const std::string& passwordFile, int version,
                 std::ostream& result, std::ostream& progress, ResultFormat format) {
    return RunFromSettingsFile(
        settingsPath, passwordFile, result, progress, format,
        [version](const JobSettings& settings, const StageObserver& onStage) {
            return RunRollback(settings, version, onStage);
        },
        false);
}

namespace {

/// --history of a job whose source is a folder: one line (or JSON object) per kept version of
/// the site, newest first.
int PrintSiteHistory(const JobSettings& settings, std::ostream& out, ResultFormat format) {
    const std::vector<SiteVersion> history = ReadSiteHistory(settings);
    // Only the newest version can be live, and only where the settings publish now.
    const bool newestIsLive =
        !history.empty() && IsLiveSiteVersion(history.front(), history, settings);
    // With Json, an empty history prints nothing at all and still returns kExitCompleted.
    if (format == ResultFormat::Json) {
        for (std::size_t index = 0; index < history.size(); ++index) {
            out << SiteVersionJson(history[index], settings.job, index == 0 && newestIsLive)
                << "\n";
        }
        return kExitCompleted;
    }
    if (history.empty()) {
        // The KEEP value is shown so the user can see how many versions the settings ask to keep.
        out << "No version of the site has been kept yet (KEEP=" << settings.publish.keep << ").\n";
        return kExitCompleted;
    }
    for (std::size_t index = 0; index < history.size(); ++index) {
        const bool live = index == 0 && newestIsLive;
        out << DescribeSiteVersion(history[index]) << (live ? "  (live)" : "") << "\n";
    }
    return kExitCompleted;
}

}  // namespace

// The try also covers PrintHistory, so a CFileException raised while reading the history gives
// kExitUsage too.
int ShowHistoryOfSettings(const std::string& settingsPath, std::ostream& out, std::ostream& errors,
                          ResultFormat format) {
    try {
        return PrintHistory(ReadJobSettings(settingsPath), out, format);
    } catch (const CFileException& error) {
        errors << "tidewell: " << PrintableText(error.Describe()) << "\n";
        return kExitUsage;
    }
}

int PrintHistory(const JobSettings& settings, std::ostream& out, ResultFormat format) {
    // A job whose source is a folder lists site versions; any other job lists kept pages.
    if (IsSiteSource(settings)) {
        return PrintSiteHistory(settings, out, format);
    }
    const std::vector<HistoryVersion> history = ReadHistory(settings);
    if (format == ResultFormat::Json) {
        for (std::size_t index = 0; index < history.size(); ++index) {
            out << HistoryVersionJson(history[index], settings.job, index == 0) << "\n";
        }
        return kExitCompleted;
    }
    if (history.empty()) {
        out << "No published page has been kept yet (KEEP=" << settings.publish.keep << ").\n";
        return kExitCompleted;
    }
    for (std::size_t index = 0; index < history.size(); ++index) {
        // Only the first, newest entry can be marked, and only when IsLiveVersion confirms it is
        // what the settings publish now.
        const bool live = index == 0 && IsLiveVersion(history[index], settings);
        out << DescribeHistoryVersion(history[index]) << (live ? "  (live)" : "") << "\n";
    }
    return kExitCompleted;
}
