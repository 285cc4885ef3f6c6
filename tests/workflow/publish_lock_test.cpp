// The lock of a page's destination: which settings name one destination, a run that gives up
// waiting, and two Tidewell processes publishing one page at once on a slow real server.
#include "workflow/publish_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "support/environment_scope.h"
#include "support/ftp_test_server.h"
#include "support/run_program.h"
#include "support/temporary_directory.h"
#include "transfer/stale_upload_files.h"

namespace {

using namespace std::chrono_literals;

JobSettings Destination(const std::string& server, const std::string& folder,
                        const std::string& source) {
    JobSettings settings;
    settings.ftpServer = server;
    settings.ftpDirectory = folder;
    settings.sourcePath = source;
    return settings;
}

TEST(PublishLockNameTest, OneNamePerServerFolderAndFile) {
    const std::string name = PublishLockName(Destination("example.org", "www", "/a/index.html"));
    EXPECT_EQ(name.size(), 64u);
    const struct {
        const char* name;
        JobSettings settings;
        bool same;
    } cases[] = {
        {"SchemeAndPortWrittenOut", Destination("ftp://example.org:21", "www", "/a/index.html"),
         true},
        {"FolderWithItsSlash", Destination("example.org", "www/", "/a/index.html"), true},
        {"SameNameFromAnotherSource", Destination("example.org", "www", "/b/index.html"), true},
        {"AnotherPort", Destination("example.org:2121", "www", "/a/index.html"), false},
        {"AnotherFolder", Destination("example.org", "www/en", "/a/index.html"), false},
        {"AnotherFile", Destination("example.org", "www", "/a/prices.html"), false},
        {"SftpServer", Destination("sftp://example.org", "www", "/a/index.html"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PublishLockName(c.settings) == name, c.same) << c.name;
    }
}

TEST(LockPublishDestinationTest, ARunThatWaitsPastTheLimitFailsWithAReason) {
    TemporaryDirectory runtime;
    const EnvironmentVariableScope runtimeScope("XDG_RUNTIME_DIR", runtime.path().c_str());
    const JobSettings settings = Destination("127.0.0.1:2121", "www", "/site/index.html");
    auto other = std::make_unique<CDestinationLock>(PublishLockName(settings));
    ASSERT_EQ(other->Acquire(0ms), CDestinationLock::Outcome::Held);

    UpdateOutcome outcome;
    EXPECT_EQ(LockPublishDestination(settings, outcome, 200ms), nullptr);
    EXPECT_EQ(outcome.failure, FailureKind::Network);
    EXPECT_EQ(outcome.reason,
              "Another Tidewell run was still publishing \"index.html\" to \"127.0.0.1:2121\" "
              "after a wait of 0.2 s; nothing was written or uploaded");

    UpdateOutcome afterwards;
    std::thread release([&other] {
        std::this_thread::sleep_for(200ms);
        other.reset();
    });
    const std::unique_ptr<CDestinationLock> lock =
        LockPublishDestination(settings, afterwards, 60s);
    release.join();
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(afterwards.Completed()) << afterwards.reason;
    ASSERT_EQ(afterwards.notes.size(), 1u);
    EXPECT_EQ(afterwards.notes[0].rfind("Waited ", 0), 0u) << afterwards.notes[0];
}

/// Two `tidewell --run-once` processes started together, each publishing its own page to the
/// same file of the same folder through the same local target folder, on a server that takes
/// uploads slowly: both complete, one after the other, and the live page is one of the two.
TEST(TwoProcessesTest, BothCompleteOneAfterTheOtherAndTheLivePageIsOneOfThem) {
    constexpr const char* kUser = "webmaster";
    constexpr const char* kPassword = "pw-Two-at-once";
    // Each upload takes about three seconds: long beside starting a process.
    FtpTestServer server(kUser, kPassword, {"--throttle", "100000"});
    ASSERT_TRUE(server.running());
    std::filesystem::create_directory(server.home() + "/www");
    TemporaryDirectory home;
    TemporaryDirectory work;
    std::filesystem::create_directories(work / "target");
    WriteFile(home / ".netrc",
              "machine 127.0.0.1 login " + std::string(kUser) + " password " + kPassword + "\n");
    ::chmod((home / ".netrc").c_str(), 0600);
    const std::string pages[] = {std::string(300 * 1024, 'a'), std::string(300 * 1024, 'b')};
    std::string settingsFiles[2];
    for (int i = 0; i < 2; ++i) {
        const std::string folder = work / ("source" + std::to_string(i));
        std::filesystem::create_directories(folder);
        WriteFile(folder + "/index.html", pages[i]);
        settingsFiles[i] = work / ("page" + std::to_string(i) + ".ini");
        WriteFile(settingsFiles[i], "[Setting]\r\nSource=" + folder + "/index.html\r\nTarget=" +
                                        (work / "target") + "\r\nFTPUSER=" + kUser +
                                        "\r\nFTPS=" + server.address() + "\r\nFTPDIR=www\r\n");
    }
    ProgramOptions options;
    options.environment = std::vector<std::string>{"HOME=" + home.path(),
                                                   "XDG_CONFIG_HOME=" + (home / "config"),
                                                   "XDG_STATE_HOME=" + (home / "state"),
                                                   "XDG_RUNTIME_DIR=" + (home / "runtime"),
                                                   "LANG=C.UTF-8",
                                                   "PATH=/usr/bin:/bin"};
    std::filesystem::create_directory(home / "runtime");
    ::chmod((home / "runtime").c_str(), 0700);

    ProgramRun runs[2];
    std::thread second([&] {
        runs[1] = RunProgramCapturing(
            {TidewellProgram(), "--run-once", "--settings", settingsFiles[1]}, options);
    });
    runs[0] = RunProgramCapturing({TidewellProgram(), "--run-once", "--settings", settingsFiles[0]},
                                  options);
    second.join();

    for (const ProgramRun& run : runs) {
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.out, "Completed\n") << run.err;
    }
    const std::string live = ReadFile(server.home() + "/www/index.html");
    EXPECT_TRUE(live == pages[0] || live == pages[1]) << live.size() << " bytes";
    // Never two uploads at once: each upload ends before the next begins.
    std::vector<std::string> uploads;
    for (const std::string& event : server.Events()) {
        if (event.rfind("STOR-", 0) == 0) {
            uploads.push_back(event.substr(0, event.find(' ')));
        }
    }
    EXPECT_EQ(uploads,
              (std::vector<std::string>{"STOR-BEGIN", "STOR-END", "STOR-BEGIN", "STOR-END"}));
    for (const auto& entry : std::filesystem::directory_iterator(server.home() + "/www")) {
        EXPECT_FALSE(IsTemporaryUploadName(entry.path().filename().string())) << entry.path();
    }
    // One of them waited for the other, as its line in the run log says.
    const std::string log = ReadFile(home / "state/tidewell/tidewell.log");
    EXPECT_NE(log.find("note=\"Waited "), std::string::npos) << log;
}

}  // namespace
