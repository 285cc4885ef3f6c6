// The jobs' commands in processes started by the test, with no display: --run-once --job and
// --all-jobs, --list-jobs, --serve and its signals, and --set-password with a real keyring.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/event_loop.h"
#include "support/ftp_test_server.h"
#include "support/run_program.h"
#include "support/temporary_directory.h"
#include "tests/ui/program_home_fixture.h"

namespace {

// The account name used for the FTP server, the job files and the ~/.netrc lines written by the
// fixture and by the keyring test.
constexpr const char* kUser = "webmaster";
// Unusual enough that finding it anywhere in standard error, as the keyring test checks, can only
// mean the password itself was printed.
constexpr const char* kPassword = "pw-J0bs!only";

/// A fresh home and XDG_CONFIG_HOME, the FTP server, and job files for it.
class JobsProgramTest : public ProgramHomeTest {
protected:
    // The password of the good account comes from ~/.netrc; "intruder" gets a wrong one.
    JobsProgramTest()
        : ProgramHomeTest(kUser, kPassword, "machine 127.0.0.1 login intruder password nope\n") {}

    /// The job `name` that uploads site/NAME.html with `content` as `user`.
    void WriteJob(const std::string& name, const std::string& content,
                  const std::string& extra = "", const std::string& user = kUser) const {
        // The source page is written before the job file, so the job already has a source to
        // upload when it is found; `extra` goes after the fields JobFields builds, which is how
        // callers add ENABLED=0, MODE=Weekly or a schedule from HoursAt.
        WriteFile(site / (name + ".html"), content);
        WriteJobFile(name, JobFields(site / (name + ".html"), user) + extra);
    }

    std::string Remote(const std::string& name) const {
        // The uploaded copy lives under the server's home in www, the FTPDIR the jobs use;
        // "(none)" for a missing file makes a missing upload differ from any expected page.
        const std::string path = server.home() + "/www/" + name + ".html";
        return std::filesystem::exists(path) ? ReadFile(path) : std::string("(none)");
    }
};

TEST_F(JobsProgramTest, RunOnceRunsOneJobOrEveryEnabledJobWithOneLineEach) {
    // The length 17 is given because the literal holds a NUL: "<p>prices" is 9 bytes, NUL and 0xff
    // make 11, "</p>" 15 and CR LF 17, so the upload must keep every byte, line ending included.
    const std::string page = std::string("<p>prices\0\xff</p>\r\n", 17);
    WriteJob("prices", page);
    // This job logs in as "intruder", whose ~/.netrc password is wrong, so the server refuses it.
    WriteJob("refused", "<p>never</p>", "", "intruder");
    // A disabled job is skipped by --all-jobs but still runs when named with --job.
    WriteJob("resting", "<p>disabled</p>", "ENABLED=0\r\n");

    const ProgramRun all = Run({"--run-once", "--all-jobs"});
    // One failed job among the others makes the whole run exit 1.
    EXPECT_EQ(all.status, 1) << all.err;
    // An rfind at position 0 is a starts-with test: prices comes first, then refused, and the
    // disabled job prints no line.
    ASSERT_EQ(all.out.rfind("prices: Completed\nrefused: Error: Login refused", 0), 0u) << all.out;
    // Exactly two newlines prove that the resting job printed nothing on standard output.
    EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 2) << all.out;
    EXPECT_TRUE(Remote("prices") == page);
    EXPECT_EQ(Remote("refused"), "(none)");
    EXPECT_EQ(Remote("resting"), "(none)");
    // Progress goes to standard error; standard output holds only the outcome lines.
    EXPECT_NE(all.err.find("prices: Uploading"), std::string::npos) << all.err;

    const ProgramRun one = Run({"--run-once", "--job", "resting"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, "resting: Completed\n");

    const ProgramRun list = Run({"--list-jobs"});
    EXPECT_EQ(list.status, 0) << list.err;
    // Who runs the schedules, a header, then one row per job with its columns aligned.
    const auto line = [&](const std::string& start) {
        // Searching for a newline before `start` skips the banner on the first line; with no later
        // newline, find returns npos and substr takes the rest of the output.
        const std::size_t at = list.out.find("\n" + start);
        return at == std::string::npos
                   ? std::string()
                   : list.out.substr(at + 1, list.out.find('\n', at + 1) - at - 1);
    };
    // The banner that says who runs the schedules comes before the header.
    EXPECT_EQ(list.out.rfind("No process runs the schedules now", 0), 0u) << list.out;
    const std::string header = line("NAME");
    ASSERT_FALSE(header.empty()) << list.out;
    // The trailing space requires the column gap after the name, so only the row for that exact
    // job is taken.
    const std::string prices = line("prices ");
    const std::string resting = line("resting ");
    ASSERT_FALSE(prices.empty()) << list.out;
    ASSERT_FALSE(resting.empty()) << list.out;
    for (const char* column : {"ENABLED", "WATCH", "SCHEDULE", "NEXT", "LAST"}) {
        EXPECT_NE(header.find(column), std::string::npos) << column;
    }
    // The columns are aligned, so the offset of a column name in the header is also where that
    // row's value starts.
    EXPECT_EQ(prices.substr(header.find("ENABLED"), 3), "yes") << list.out;
    EXPECT_EQ(resting.substr(header.find("ENABLED"), 2), "no") << list.out;
    // Jobs written without HoursAt show this schedule.
    EXPECT_EQ(prices.substr(header.find("SCHEDULE"), 14), "Daily 00:00:00") << list.out;
    // A disabled job shows "disabled" in the NEXT column in place of a time.
    EXPECT_EQ(resting.substr(header.find("NEXT"), 8), "disabled") << list.out;
    EXPECT_NE(prices.find(" Completed"), std::string::npos) << list.out;
    // The LAST column keeps the outcome of the earlier --all-jobs run, error text included.
    EXPECT_NE(line("refused ").find("Error: Login refused"), std::string::npos) << list.out;
}

TEST_F(JobsProgramTest, UnknownAndBrokenJobsAreUsageErrors) {
    WriteJob("weekly", "<p></p>", "MODE=Weekly\r\n");
    // Every case must exit 2 with a message that names what was wrong; the second argument tells
    // the failing case apart in the output.
    const struct {
        std::vector<std::string> arguments;
        const char* errorPart;
    } cases[] = {
        {{"--run-once", "--job", "nobody"}, "there is no job \"nobody\""},
        {{"--run-once", "--job", "../etc"}, "is no job name"},
        {{"--run-once", "--job", "weekly"}, "MODE=Weekly"},
        {{"--set-password", "--job", "nobody"}, "there is no job \"nobody\""},
        {{"--run-once", "--all-jobs", "--job", "weekly"}, "cannot be used together"},
        {{"--serve", "--settings", "x.ini"}, "take no --settings"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Run(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments[1];
        EXPECT_NE(run.err.find(c.errorPart), std::string::npos) << run.err;
    }
    // A broken job among others fails alone.
    WriteJob("fine", "<p>fine</p>");
    // The broken weekly job is still in the folder; it fails on its own while "fine" completes,
    // and the run exits 1.
    const ProgramRun all = Run({"--run-once", "--all-jobs"});
    EXPECT_EQ(all.status, 1);
    EXPECT_NE(all.out.find("fine: Completed\n"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("weekly: Error: "), std::string::npos) << all.out;
}

/// `tidewell --serve` as a child process with its standard error in a file.
class ServeProcess {
public:
    // The child builds its environment from pointers into `environment`, which stays alive until
    // execve replaces the process image.
    ServeProcess(const std::vector<std::string>& environment, const std::string& errFile) {
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<char*> env;
            for (const std::string& entry : environment) {
                env.push_back(const_cast<char*>(entry.c_str()));
            }
            env.push_back(nullptr);
            const std::string program = TidewellProgram();
            char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--serve"),
                            nullptr};
            // Standard error goes to a file so the test can poll what the server writes; if execve
            // fails, exit code 127 ends the child.
            FILE* err = std::fopen(errFile.c_str(), "w");
            if (err != nullptr) {
                ::dup2(::fileno(err), 2);
            }
            ::execve(program.c_str(), argv, env.data());
            ::_exit(127);
        }
    }
    // If Stop never reaped the child, the destructor kills and reaps it, so a failed assertion
    // leaves no server running.
    ~ServeProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    /// Sends `signal` and waits for the exit status (-1 when killed or out of time).
    int Stop(int signal) {
        ::kill(pid_, signal);
        int status = 0;
        // waitpid with WNOHANG returns the pid only once the child has ended, so each poll returns
        // at once and the wait is capped at ten seconds.
        const bool ended = ProcessEventsUntil(
            [&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::seconds(10));
        // exited_ is set only when the child was reaped, so the destructor still kills one that
        // outlived the wait.
        exited_ = ended;
        // A normal exit returns its code; a child ended by a signal, or still running, gives -1.
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // Stays -1 when fork fails, which keeps both kill calls in the destructor from running.
    pid_t pid_ = -1;
    bool exited_ = false;
};

TEST_F(JobsProgramTest, ServeRunsEveryJobAtItsSecondAndEndsOnSigterm) {
    const std::time_t now = std::time(nullptr);
    // The schedules are staggered a few seconds after the start, so each run begins after the
    // server is up and the runs are apart.
    WriteJob("first", "<p>first</p>", HoursAt(now + 4));
    WriteJob("second", "<p>second</p>", HoursAt(now + 5));
    // MODE=Weekly makes this job unusable, which the first scan of the folder reports.
    WriteJob("broken", "<p>broken</p>", "MODE=Weekly\r\n");
    ServeProcess serve(Environment(), home / "serve.err");
    // A job dropped into the folder while it runs (once its first look at the folder, which
    // found the broken job, is over) is picked up.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return ReadFile(home / "serve.err").find("broken: Error") != std::string::npos; }));
    // This job is written only after the broken one was reported, so it can be found only by a
    // later rescan.
    WriteJob("third", "<p>third</p>", HoursAt(now + 7));
    // A run ends with its outcome line, written after the file is on the server: waiting for
    // the lines as well keeps SIGTERM from cutting the last one off.
    const auto reported = [&] {
        const std::string err = ReadFile(home / "serve.err");
        for (const char* line : {"first: Completed", "second: Completed", "third: Completed"}) {
            if (err.find(line) == std::string::npos) {
                return false;
            }
        }
        return true;
    };
    // Both the uploaded files and the outcome lines must appear, within 40 seconds in all.
    const bool uploaded = ProcessEventsUntil(
        [&] {
            return Remote("first") != "(none)" && Remote("second") != "(none)" &&
                   Remote("third") != "(none)" && reported();
        },
        std::chrono::seconds(40));
    // The broken job, mended while it runs, is said to work again.
    WriteJob("broken", "<p>broken</p>", "ENABLED=0\r\n");
    const bool mended = ProcessEventsUntil([&] {
        return ReadFile(home / "serve.err").find("broken: the job file can be used again") !=
               std::string::npos;
    });
    // The process is stopped and reaped before the asserts, so `err` holds its last lines whatever
    // the asserts find.
    EXPECT_EQ(serve.Stop(SIGTERM), 0);
    const std::string err = ReadFile(home / "serve.err");
    ASSERT_TRUE(uploaded) << err;
    EXPECT_TRUE(mended) << err;
    // Its error was said once, however many rescans saw it; the job added, once.
    std::size_t said = 0;
    // `++at` moves past the match just counted, so each "broken: Error" is counted once.
    for (std::size_t at = 0; (at = err.find("broken: Error", at)) != std::string::npos; ++at) {
        ++said;
    }
    EXPECT_EQ(said, 1u) << err;
    EXPECT_NE(err.find("third: added"), std::string::npos) << err;
    // Every line starts with the local date and time.
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        // The prefix is 19 characters like "YYYY-MM-DD HH:MM:SS", then the 11 characters "
        // tidewell: " from index 19 to 29.
        EXPECT_TRUE(line.size() > 20 && line[4] == '-' && line[7] == '-' && line[10] == ' ' &&
                    line[13] == ':' && line[16] == ':' && line.substr(19, 11) == " tidewell: ")
            << line;
    }
    EXPECT_EQ(Remote("second"), "<p>second</p>");
    for (const char* line : {"first: Completed", "second: Completed", "third: Completed"}) {
        EXPECT_NE(err.find(line), std::string::npos) << err;
    }
    // The log in the state folder records what triggered each run; a scheduled run shows
    // trigger="schedule".
    const std::string log = ReadFile(home / "state/tidewell/tidewell.log");
    EXPECT_NE(log.find("job=\"second\" trigger=\"schedule\""), std::string::npos) << log;
}

TEST_F(JobsProgramTest, SigtermDuringAnUploadLeavesTheLivePageAsItWas) {
    // A server of its own, started with its own options, whose live.html holds the old page that
    // must survive.
    FtpTestServer stuck(kUser, kPassword, {"--active", "ignore"});
    ASSERT_TRUE(stuck.running());
    std::filesystem::create_directory(stuck.home() + "/www");
    WriteFile(stuck.home() + "/www/live.html", "<p>live</p>");
    WriteFile(site / "live.html", "<p>new</p>");
    std::filesystem::create_directories(home / "config/tidewell/jobs");
    // The job file is written by hand because it must point at this server's address and not at
    // the fixture's server.
    WriteFile(home / "config/tidewell/jobs/live.ini",
              "[Setting]\r\nSource=" + (site / "live.html") + "\r\nTarget=" + (site / "out") +
                  "\r\nFTPUSER=" + kUser + "\r\nFTPS=" + stuck.address() + "\r\nFTPDIR=www\r\n" +
                  HoursAt(std::time(nullptr) + 3));
    ServeProcess serve(Environment(), home / "serve.err");
    const bool uploading = ProcessEventsUntil(
        [&] { return ReadFile(home / "serve.err").find("live: Uploading") != std::string::npos; },
        std::chrono::seconds(30));
    // Waits half a second after "Uploading" so the signal lands while the upload is under way.
    ProcessEventsFor(std::chrono::milliseconds(500));
    // SIGINT ends the process with status 0, like SIGTERM.
    EXPECT_EQ(serve.Stop(SIGINT), 0);
    EXPECT_TRUE(uploading) << ReadFile(home / "serve.err");
    // The page on the server still holds its old content after the interrupted upload.
    EXPECT_EQ(ReadFile(stuck.home() + "/www/live.html"), "<p>live</p>");
}

TEST_F(JobsProgramTest, ServePublishesAWatchedSourceWithinTenSecondsOfAChange) {
    // Its schedule came a minute ago: only the watch runs it during the test.
    WriteJob("watched", "<p>before</p>", HoursAt(std::time(nullptr) - 60) + "WATCH=1\r\n");
    ServeProcess serve(Environment(), home / "serve.err");
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return ReadFile(home / "serve.err").find("running the jobs") != std::string::npos;
    }));
    // Gives the running process half a second after its start line before the source changes.
    ProcessEventsFor(std::chrono::milliseconds(500));
    WriteFile(site / "watched.html", "<p>after</p>");
    const bool published = ProcessEventsUntil(
        [&] {
            return Remote("watched") == "<p>after</p>" &&
                   ReadFile(home / "serve.err").find("watched: Completed") != std::string::npos;
        },
        std::chrono::seconds(10));
    EXPECT_EQ(serve.Stop(SIGTERM), 0);
    const std::string err = ReadFile(home / "serve.err");
    ASSERT_TRUE(published) << err;
    // A run started by the watch is marked "(source changed)" on standard error and in the log.
    EXPECT_NE(err.find("(source changed)"), std::string::npos) << err;
    const std::string log = ReadFile(home / "state/tidewell/tidewell.log");
    EXPECT_NE(log.find("job=\"watched\" trigger=\"source changed\""), std::string::npos) << log;
}

TEST_F(JobsProgramTest, ASecondServeWaitsForTheFirst) {
    WriteJob("page", "<p>page</p>");
    // The first process must be running its jobs before the second starts, or either might be the
    // one that waits.
    ServeProcess first(Environment(), home / "first.err");
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return ReadFile(home / "first.err").find("running the jobs") != std::string::npos;
    }));
    ServeProcess second(Environment(), home / "second.err");
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return ReadFile(home / "second.err").find("waiting until it ends") != std::string::npos;
    }));
    // The waiting message names the command that holds the jobs.
    EXPECT_NE(ReadFile(home / "second.err").find("tidewell --serve"), std::string::npos);
    // Ending the first process is what lets the second go on to run the jobs.
    EXPECT_EQ(first.Stop(SIGTERM), 0);
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return ReadFile(home / "second.err").find("running the jobs") != std::string::npos;
    }));
    EXPECT_EQ(second.Stop(SIGTERM), 0);
}

TEST_F(JobsProgramTest, APasswordLineThatIsNoPasswordIsRefused) {
    WriteJob("kept", "<p>kept</p>");
    const struct {
        const char* name;
        std::string input;
        const char* errorPart;
    } cases[] = {
        {"nothing", "", "no password on standard input"},
        {"CR LF alone", "\r\n", "the password line is empty"},
        {"a control character", "pass\x1bword\n", "control character"},
        {"a NUL", std::string("pass\0word\n", 10), "control character"},
    };
    // Refused before any keyring is asked: none is running here.
    for (const auto& c : cases) {
        // The line is given on standard input; each case must be refused with status 2.
        const ProgramRun run = Run({"--set-password", "--job", "kept"}, c.input);
        EXPECT_EQ(run.status, 2) << c.name;
        EXPECT_NE(run.err.find(c.errorPart), std::string::npos) << c.name << ": " << run.err;
        // Every refusal also says that the keyring was not changed.
        EXPECT_NE(run.err.find("the keyring was left as it was"), std::string::npos) << run.err;
    }
}

TEST_F(JobsProgramTest, TheJobsFolderIsOwnerOnlyAndAnUnreadableOneIsAnError) {
    // Starting and stopping the server once creates the config, tidewell and jobs folders under
    // the fixture's home.
    ServeProcess serve(Environment(), home / "serve.err");
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return ReadFile(home / "serve.err").find("running the jobs") != std::string::npos;
    }));
    EXPECT_EQ(serve.Stop(SIGTERM), 0);
    for (const char* folder : {"config", "config/tidewell", "config/tidewell/jobs"}) {
        struct stat status {};
        // The mask 0777 drops the file-type bits, so 0700 means the owner alone may read, write or
        // enter each folder.
        ASSERT_EQ(::stat((home / folder).c_str(), &status), 0) << folder;
        EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
    }

    // A file where the folder should be: no "no jobs", but an error.
    std::filesystem::remove_all(home / "config/tidewell/jobs");
    // With a plain file at the jobs path, both commands exit 2 with the system's "Not a directory"
    // text, not an empty list.
    WriteFile(home / "config/tidewell/jobs", "not a folder");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--list-jobs"},
          std::vector<std::string>{"--run-once", "--all-jobs"}}) {
        const ProgramRun run = Run(arguments);
        EXPECT_EQ(run.status, 2) << arguments[0];
        EXPECT_NE(run.err.find("Not a directory"), std::string::npos) << run.err;
    }
}

/// Runs `script` with bash inside a private D-Bus session whose GNOME Keyring was unlocked
/// with a known password, in the test's environment.
ProgramRun InKeyringSession(const std::vector<std::string>& environment,
                            const std::string& script) {
    ProgramOptions options;
    options.environment = environment;
    // 90 seconds covers starting a D-Bus session and a keyring daemon as well as the commands.
    options.timeout = std::chrono::seconds(90);
    // The && runs `script` only if unlocking worked; the whole script runs in one session, so its
    // commands share one keyring.
    return RunProgramCapturing(
        {"/usr/bin/dbus-run-session", "--", "/bin/bash", "-c",
         "printf 'keyring-pw' | gnome-keyring-daemon --unlock --components=secrets "
         ">/dev/null && " +
             script},
        options);
}

TEST_F(JobsProgramTest, PasswordsFromTheKeyringAndWithoutAKeyring) {
    // The test needs both programs and is skipped on machines that have neither.
    if (!std::filesystem::exists("/usr/bin/gnome-keyring-daemon") ||
        !std::filesystem::exists("/usr/bin/dbus-run-session")) {
        GTEST_SKIP() << "gnome-keyring and dbus are not installed";
    }
    std::filesystem::remove(home / ".netrc");  // the keyring alone holds the password
    WriteJob("kept", "<p>kept</p>");
    const std::string program = TidewellProgram();
    // printf puts the password line on standard input; the run happens only if storing it exited
    // 0.
    const ProgramRun run = InKeyringSession(
        Environment(), "printf '%s\\n' '" + std::string(kPassword) + "' | " + program +
                           " --set-password --job kept && " + program + " --run-once --job kept");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("kept: Completed"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(Remote("kept"), "<p>kept</p>");
    // The password must never appear on standard error.
    EXPECT_EQ(run.err.find(kPassword), std::string::npos);

    // The job made again for another server (same user, and an account there that the old
    // password would open): the password kept for the first server never goes to it.
    FtpTestServer other(kUser, kPassword);
    ASSERT_TRUE(other.running());
    std::filesystem::create_directory(other.home() + "/www");
    const std::string jobFile = home / "config/tidewell/jobs/kept.ini";
    const std::string firstJob = ReadFile(jobFile);
    std::string otherJob = firstJob;
    // The job differs from the first only in the server address, which replace swaps at its first
    // occurrence.
    otherJob.replace(otherJob.find(server.address()), server.address().size(), other.address());
    WriteFile(home / "other.ini", otherJob);
    WriteFile(home / "first.ini", firstJob);
    // The `;` lets the script go on after the run against the other server fails; the first job
    // file is then restored and run again.
    const ProgramRun moved = InKeyringSession(
        Environment(), "printf '%s\\n' '" + std::string(kPassword) + "' | " + program +
                           " --set-password --job kept && cp '" + (home / "other.ini") + "' '" +
                           jobFile + "' && " + program + " --run-once --job kept; cp '" +
                           (home / "first.ini") + "' '" + jobFile + "' && " + program +
                           " --run-once --job kept");
    // The run against the other server must fail and leave no page there, while the restored job
    // must still complete.
    EXPECT_NE(moved.out.find("kept: Error: "), std::string::npos) << moved.out << moved.err;
    EXPECT_FALSE(std::filesystem::exists(other.home() + "/www/kept.html"));
    EXPECT_NE(moved.out.find("kept: Completed"), std::string::npos) << moved.out << moved.err;

    // A line that is no password leaves the kept one as it was.
    const ProgramRun kept = InKeyringSession(
        Environment(), "printf '%s\\n' '" + std::string(kPassword) + "' | " + program +
                           " --set-password --job kept && printf '\\r\\n' | " + program +
                           " --set-password --job kept; echo \"status $?\"; " + program +
                           " --run-once --job kept");
    // `echo "status $?"` prints the exit code of the refused --set-password, which must be 2.
    EXPECT_NE(kept.out.find("status 2"), std::string::npos) << kept.out << kept.err;
    EXPECT_NE(kept.err.find("the password line is empty"), std::string::npos) << kept.err;
    // The final run completes, so the password stored first is still in the keyring.
    EXPECT_NE(kept.out.find("kept: Completed"), std::string::npos) << kept.out << kept.err;

    // No keyring service at all: storing fails clearly; a run goes on without it.
    std::vector<std::string> noBus = Environment();
    // A socket path under the test's home that the test never creates, so no keyring service can
    // be reached on it.
    noBus.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home / "no-bus"));
    // `arguments` is taken by value so the program path can be put in front; each run gets its own
    // input.
    const auto runWithout = [&](std::vector<std::string> arguments, std::string input) {
        arguments.insert(arguments.begin(), program);
        ProgramOptions options;
        options.environment = noBus;
        options.input = std::move(input);
        return RunProgramCapturing(arguments, options);
    };
    // Storing without a keyring service fails with status 2 and says the password was not stored.
    const ProgramRun store = runWithout({"--set-password", "--job", "kept"}, "secret\n");
    EXPECT_EQ(store.status, 2);
    EXPECT_NE(store.err.find("the password was not stored"), std::string::npos) << store.err;
    // No password anywhere: the run says where it looked, the keyring's absence once.
    const ProgramRun nowhere = runWithout({"--run-once", "--job", "kept"}, "");
    EXPECT_EQ(nowhere.status, 1) << nowhere.err;
    EXPECT_NE(nowhere.err.find("kept: no password found"), std::string::npos) << nowhere.err;
    EXPECT_NE(nowhere.err.find(".netrc has none for " + std::string(kUser)), std::string::npos)
        << nowhere.err;
    WriteFile(home / ".netrc",
              "machine 127.0.0.1 login " + std::string(kUser) + " password " + kPassword + "\n");
    ::chmod((home / ".netrc").c_str(), 0600);
    const ProgramRun fallback = runWithout({"--run-once", "--job", "kept"}, "");
    EXPECT_EQ(fallback.status, 0) << fallback.err;
    EXPECT_EQ(fallback.out, "kept: Completed\n");
    // When ~/.netrc has the password, the run must not mention the keyring at all.
    EXPECT_EQ(fallback.err.find("keyring"), std::string::npos)
        << "a job that ~/.netrc logs in never hears of the keyring: " << fallback.err;
}

}  // namespace
