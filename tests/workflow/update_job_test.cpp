#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/fixed_clock.h"
#include "support/ftp_test_server.h"
#include "tests/workflow/workflow_fixture.h"

namespace {

/// The update job's file handling; uploads go to a closed port, so each run reports "Error"
/// without a server.
class UpdateJobTest : public WorkflowTest {
protected:
    void SetUp() override {
        WorkflowTest::SetUp();
        FillRequired(ClosedPortAddress(), "public_html");
    }

    /// Runs the job through "Update Immediately" and waits for the worker's report.
    void RunImmediately() {
        Click(IDC_UPDATE_IMMEDIATELY);
        ASSERT_TRUE(WaitUntilReported());
    }

    /// The names in `directory`.
    static std::vector<std::string> Names(const std::string& directory) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

TEST_F(UpdateJobTest, TargetIsAByteCopyOfTheWholeSourceNulBytesIncluded) {
    std::string source;
    for (int round = 0; round < 4; ++round) {
        for (int value = 0; value < 256; ++value) {
            source += static_cast<char>(value);
        }
    }
    WriteFile(sourcePath(), source);
    RunImmediately();
    EXPECT_EQ(ReadFile(targetPath()), source);
}

TEST_F(UpdateJobTest, EmptySourceGivesAnEmptyTarget) {
    WriteFile(sourcePath(), "");
    WriteFile(targetPath(), "old content");
    RunImmediately();
    EXPECT_TRUE(FileExists(targetPath()));
    EXPECT_EQ(ReadFile(targetPath()), "");
}

TEST_F(UpdateJobTest, SourceWithoutADotKeepsItsNameInTheTarget) {
    const std::string source = sourceDirectory() + "/README";
    WriteFile(source, "plain");
    dialog->SetDlgItemText(IDC_SOURCE_FILE, source);
    RunImmediately();
    EXPECT_EQ(Names(targetDirectory()), std::vector<std::string>{"README"});
}

TEST_F(UpdateJobTest, TargetDirectoryWithATrailingSlashWorks) {
    WriteFile(sourcePath(), "trailing");
    dialog->SetDlgItemText(IDC_TARGET_PATH, targetDirectory() + "/");
    RunImmediately();
    EXPECT_EQ(ReadFile(targetPath()), "trailing");
}

/// A job that fails on a file: what is wrong, and the path the error box must name.
struct FileFailure {
    const char* name;
    bool sourceMissing;
    bool targetDirectoryMissing;
};

void PrintTo(const FileFailure& failure, std::ostream* out) {
    *out << failure.name;
}

class UpdateJobFileFailureTest : public UpdateJobTest,
                                 public testing::WithParamInterface<FileFailure> {
protected:
    void PrepareFailure() {
        if (!GetParam().sourceMissing) {
            WriteFile(sourcePath(), "page");
        }
        if (GetParam().targetDirectoryMissing) {
            dialog->SetDlgItemText(IDC_TARGET_PATH, work / "no such directory");
        }
    }

    std::string FailedPath() const {
        return GetParam().sourceMissing ? sourcePath() : work / "no such directory/index.htm";
    }

    void ExpectOneErrorBoxNamingTheFile() {
        ASSERT_TRUE(WaitUntilReported());
        ASSERT_TRUE(ProcessEventsUntil([this] { return !boxes.boxes().empty(); }));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].icon, MessageBoxIcon::Error);
        EXPECT_NE(boxes.boxes()[0].text.find(FailedPath()), std::string::npos)
            << boxes.boxes()[0].text;
        EXPECT_NE(boxes.boxes()[0].text.find("No such file or directory"), std::string::npos)
            << boxes.boxes()[0].text;
    }
};

// A file error is a failed run like any other: the error box names the file, "Go Update" says
// "Error" with the reason in its tooltip, and a started schedule keeps running.
TEST_P(UpdateJobFileFailureTest, ImmediateRunShowsTheErrorAndUploadsNothing) {
    FtpTestServer server("user", "secret");
    dialog->SetDlgItemText(IDC_FTP_SERVER, server.address());
    PrepareFailure();
    Click(IDC_UPDATE_IMMEDIATELY);
    ExpectOneErrorBoxNamingTheFile();
    ProcessEventsFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(server.Events().empty());
    ExpectButtons("Error", true, true);
    // An immediate run never starts a schedule that "Go Update" never started.
    EXPECT_FALSE(dialog->IsTimerRunning(CMainDialog::kScheduleTimer));
    ASSERT_TRUE(dialog->LastOutcome().has_value());
    EXPECT_EQ(dialog->LastOutcome()->failure, FailureKind::File);
    EXPECT_NE(dialog->goUpdateButton->toolTip().toStdString().find(FailedPath()),
              std::string::npos);
}

TEST_P(UpdateJobFileFailureTest, ScheduledRunShowsTheErrorKeepsTheScheduleAndDoesNotRetry) {
    PrepareFailure();
    FixedClock clock(LocalMoment(2, 59, 59));
    Click(IDC_GO_UPDATE);
    clock.Set(LocalMoment(3, 0, 0));
    dialog->SendTimerMessage(CMainDialog::kScheduleTimer);
    ExpectOneErrorBoxNamingTheFile();
    ExpectButtons("Error", true, true);
    EXPECT_TRUE(dialog->IsTimerRunning(CMainDialog::kScheduleTimer));
    EXPECT_FALSE(dialog->PendingRetry().has_value());
}

INSTANTIATE_TEST_SUITE_P(Files, UpdateJobFileFailureTest,
                         testing::Values(FileFailure{"MissingSource", true, false},
                                         FileFailure{"MissingTargetDirectory", false, true}),
                         [](const testing::TestParamInfo<FileFailure>& info) {
                             return info.param.name;
                         });

TEST_F(UpdateJobTest, SourceThatIsAPipeFailsAtOnceInsteadOfWaiting) {
    ASSERT_EQ(::mkfifo(sourcePath().c_str(), 0600), 0);
    // Should the job wait for a writer, this one comes after three seconds and writes nothing.
    std::thread writer([this] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const int fd = ::open(sourcePath().c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    const auto took = std::chrono::steady_clock::now() - start;
    writer.join();
    EXPECT_LT(took, std::chrono::seconds(2));
    ASSERT_TRUE(ProcessEventsUntil([this] { return !boxes.boxes().empty(); }));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].icon, MessageBoxIcon::Error);
    EXPECT_NE(boxes.boxes()[0].text.find(sourcePath()), std::string::npos);
    EXPECT_FALSE(FileExists(targetPath()));
    ExpectButtons("Error", true, true);
}

TEST_F(UpdateJobTest, FailedWriteLeavesThePreviousTargetInPlace) {
    WriteFile(sourcePath(), std::string(256 * 1024, 'n'));
    WriteFile(targetPath(), "previous target");
    // A file size limit below the new content makes the write fail part-way.
    rlimit previousLimit;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    rlimit small = previousLimit;
    small.rlim_cur = 64 * 1024;
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Click(IDC_UPDATE_IMMEDIATELY);
    const bool reported = WaitUntilReported();
    ::setrlimit(RLIMIT_FSIZE, &previousLimit);
    ::signal(SIGXFSZ, previousHandler);
    ASSERT_TRUE(reported);

    ASSERT_TRUE(ProcessEventsUntil([this] { return !boxes.boxes().empty(); }));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The page is written first into the run's private copy, which is the file that fails.
    EXPECT_NE(boxes.boxes()[0].text.find("/index.htm\": File too large"), std::string::npos)
        << boxes.boxes()[0].text;
    EXPECT_EQ(ReadFile(targetPath()), "previous target");
    EXPECT_EQ(Names(targetDirectory()), std::vector<std::string>{"index.htm"});
    EXPECT_EQ(dialog->LastOutcome()->failure, FailureKind::File);
}

}  // namespace
