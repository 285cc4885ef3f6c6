// The desktop notifications of the running program as the desktop's notification service gets
// them: the real Tidewell window (offscreen) on a private session bus, a stand-in notification
// service on that bus, real FTP uploads, and watched jobs whose sources the test changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/event_loop.h"
#include "support/ftp_test_server.h"
#include "support/notification_test_service.h"
#include "support/run_program.h"
#include "support/temporary_directory.h"

namespace {

constexpr const char* kUser = "webmaster";
constexpr const char* kPassword = "pw-N0tify";

/// The Tidewell window as a process of its own, started in `folder` with exactly
/// `environment`, its output in `logPath`. Ended by the destructor.
class WindowProcess {
public:
    WindowProcess(const std::vector<std::string>& environment, const std::string& folder,
                  const std::string& logPath) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::string program = TidewellProgram();
        char* argv[] = {program.data(), nullptr};
        std::vector<char*> envp;
        for (const std::string& entry : environment) {
            envp.push_back(const_cast<char*>(entry.c_str()));
        }
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~WindowProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    WindowProcess(const WindowProcess&) = delete;
    WindowProcess& operator=(const WindowProcess&) = delete;

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

/// A fresh home with two watched jobs that upload to a real FTP server, and the notification
/// service on a private session bus.
class NotificationBusTest : public testing::Test {
protected:
    TemporaryDirectory home;
    TemporaryDirectory site;
    FtpTestServer server{kUser, kPassword};
    NotificationTestService notifications;

    void SetUp() override {
        ASSERT_TRUE(server.running());
        ASSERT_TRUE(notifications.running());
        std::filesystem::create_directory(server.home() + "/www");
        std::filesystem::create_directory(site / "out");
        WriteFile(home / ".netrc", "machine 127.0.0.1 login " + std::string(kUser) + " password " +
                                       kPassword + "\n");
        ::chmod((home / ".netrc").c_str(), 0600);
    }

    std::vector<std::string> Environment() const {
        return {"HOME=" + home.path(),
                "XDG_CONFIG_HOME=" + (home / "config"),
                "XDG_STATE_HOME=" + (home / "state"),
                "XDG_DATA_HOME=" + (home / "data"),
                "LANG=C.UTF-8",
                "PATH=/usr/bin:/bin",
                "QT_QPA_PLATFORM=offscreen",
                "DBUS_SESSION_BUS_ADDRESS=" + notifications.busAddress()};
    }

    /// The watched job `name` whose only rule must find "MARK" in its source (and writes "mark"
    /// in its place); its hourly schedule came a minute ago, so only the watch runs it here.
    void WriteWatchedJob(const std::string& name, const std::string& content) const {
        WriteFile(site / (name + ".html"), content);
        std::tm parts{};
        const std::time_t before = std::time(nullptr) - 60;
        localtime_r(&before, &parts);
        std::filesystem::create_directories(home / "config/tidewell/jobs");
        WriteFile(
            home / ("config/tidewell/jobs/" + name + ".ini"),
            "[Setting]\r\nSource=" + (site / (name + ".html")) + "\r\nTarget=" + (site / "out") +
                "\r\nFTPUSER=" + kUser + "\r\nFTPS=" + server.address() +
                "\r\nFTPDIR=www\r\nMODE=Hours\r\nMINUTE=" + std::to_string(parts.tm_min) +
                "\r\nSECOND=" + std::to_string(parts.tm_sec) +
                "\r\nREPLACE=1\r\nSREPLACE=MARK\r\nTREPLACE=mark\r\nMUSTMATCH=1\r\nWATCH=1\r\n");
    }

    std::string Remote(const std::string& name) const {
        const std::string path = server.home() + "/www/" + name + ".html";
        return std::filesystem::exists(path) ? ReadFile(path) : std::string("(none)");
    }

    /// Waits until the window process runs the jobs' schedules (and so watches their sources).
    bool WindowRunsTheJobs(pid_t pid) const {
        ProgramOptions options;
        options.environment = Environment();
        const std::string holder =
            "The schedules run in process " + std::to_string(pid) + ", the Tidewell window.\n";
        return ProcessEventsUntil(
            [&] {
                return RunProgramCapturing({TidewellProgram(), "--list-jobs"}, options)
                           .out.find(holder) != std::string::npos;
            },
            std::chrono::seconds(30));
    }

    /// What the window printed and what its runs logged, for a failure's message.
    std::string Diagnosis() const {
        return ReadFile(home / "window.log") + ReadFile(home / "state/tidewell/tidewell.log");
    }

    /// Waits until the service has got `count` calls; false when they never came.
    bool CallsReach(std::size_t count) const {
        return ProcessEventsUntil([&] { return notifications.Calls().size() >= count; },
                                  std::chrono::seconds(40));
    }
};

TEST_F(NotificationBusTest, AWatchedJobsFailureAndRecoveryEachReachTheServiceOnceSuccessesNone) {
    WriteWatchedJob("prices", "<p>MARK 1</p>");
    WriteWatchedJob("about", "<p>MARK about</p>");
    WindowProcess window(Environment(), home.path(), home / "window.log");
    ASSERT_GT(window.pid(), 0);
    ASSERT_TRUE(WindowRunsTheJobs(window.pid())) << Diagnosis();
    ProcessEventsFor(std::chrono::milliseconds(500));

    // The source loses what its rule must find: the run fails, and the desktop hears it once.
    WriteFile(site / "prices.html", "<p>nothing to mark yet</p>");
    ASSERT_TRUE(CallsReach(1)) << Diagnosis();
    std::vector<NotificationTestService::Call> calls = notifications.Calls();
    EXPECT_EQ(calls[0].app, "Tidewell");
    EXPECT_EQ(calls[0].desktopEntry, "tidewell");
    EXPECT_GT(calls[0].timeout, 0);
    EXPECT_EQ(calls[0].summary,
              "Tidewell: the update after a source change of the job \"prices\" failed");
    EXPECT_EQ(calls[0].body.rfind("Last update ", 0), 0u) << calls[0].body;
    EXPECT_NE(calls[0].body.find("Error: "), std::string::npos) << calls[0].body;
    EXPECT_NE(calls[0].body.find("must match"), std::string::npos) << calls[0].body;
    EXPECT_EQ(Remote("prices"), "(none)");

    // Mended: the next run completes, and the desktop hears that once.
    WriteFile(site / "prices.html", "<p>MARK 2</p>");
    ASSERT_TRUE(CallsReach(2)) << Diagnosis();
    calls = notifications.Calls();
    EXPECT_EQ(calls[1].summary, "Tidewell: the update of the job \"prices\" works again");
    EXPECT_NE(calls[1].body.find("Completed"), std::string::npos) << calls[1].body;
    EXPECT_EQ(Remote("prices"), "<p>mark 2</p>");

    // A further success says nothing. The other job's failure comes after it on the same
    // connection, so a notice of the success would have come first.
    WriteFile(site / "prices.html", "<p>MARK 3</p>");
    ASSERT_TRUE(ProcessEventsUntil([&] { return Remote("prices") == "<p>mark 3</p>"; },
                                   std::chrono::seconds(40)))
        << Diagnosis();
    WriteFile(site / "about.html", "<p>unmarked</p>");
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            for (const NotificationTestService::Call& call : notifications.Calls()) {
                if (call.summary.find("\"about\"") != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        std::chrono::seconds(40)))
        << Diagnosis();
    calls = notifications.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].summary,
              "Tidewell: the update after a source change of the job \"about\" failed");
    EXPECT_EQ(Remote("about"), "(none)");
}

}  // namespace
