#include "workflow/upload_worker.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "support/environment_scope.h"
#include "support/fixed_clock.h"
#include "support/ftp_test_server.h"
#include "support/transfer_test_data.h"
#include "tests/workflow/workflow_fixture.h"
#include "transfer/internet_session.h"
#include "workflow/run_log.h"

namespace {

// The user name contains a space. The password and folder contain characters that URL and FTP
// command syntax treat specially, so any step that quotes or escapes them badly shows up as a
// failed login or a wrong path.
constexpr const char* kUser = "tide user";
constexpr const char* kPassword = "pa ss#?%:@/w\\ord;x";
constexpr const char* kRemoteDirectory = "up load #?%";

/// The update workflow against a real FTP server on 127.0.0.1 whose user has a password and a
/// remote directory with spaces and special characters.
class UploadTest : public WorkflowTest {
protected:
    // Constructed before SetUp runs, so the server is listening by the time the test checks it.
    FtpTestServer server{kUser, kPassword};

    void SetUp() override {
        WorkflowTest::SetUp();
        ASSERT_TRUE(server.running());
        // The remote folder must exist before any upload, because uploads go into it rather than
        // creating it.
        std::filesystem::create_directory(server.home() + "/" + kRemoteDirectory);
    }

    // Fills the dialog's required fields with the real server's address and account. Only the
    // remote folder varies between tests.
    void FillForServer(const std::string& directory = kRemoteDirectory) {
        FillRequired(server.address(), directory, kUser, kPassword);
    }

    // An empty name gives the remote folder itself followed by a slash, which the directory
    // listing below relies on.
    std::string RemoteFile(const std::string& name = "index.htm") const {
        return server.home() + "/" + kRemoteDirectory + "/" + name;
    }

    // Counts event lines that start with the given text. For example, "STOR-END" counts every
    // finished store, whatever file name follows.
    int CountEvents(const std::string& event) const {
        int count = 0;
        for (const std::string& line : server.Events()) {
            count += line.rfind(event, 0) == 0 ? 1 : 0;
        }
        return count;
    }
};

TEST_F(UploadTest, ImmediateUploadSendsTheFileUnchangedAndRestartsTheSchedule) {
    // 6 × 1024 × 1024 + 123 = 6291579 bytes of every byte value, so any conversion or truncation
    // of the content shows up.
    const std::string source = EveryByteValue(6 * 1024 * 1024 + 123);
    WriteFile(sourcePath(), source);
    FillForServer();

    Click(IDC_UPDATE_IMMEDIATELY);
    // While the worker runs, both buttons are disabled and the schedule timer is stopped.
    ExpectButtons("Updating", false, false);
    EXPECT_FALSE(dialog->IsTimerRunning(CMainDialog::kScheduleTimer));

    ASSERT_TRUE(WaitUntilReported());
    ExpectButtons("Go Update", true, true);
    // Compared as a whole without printing megabytes on a mismatch.
    EXPECT_TRUE(ReadFile(targetPath()) == source);
    EXPECT_TRUE(ReadFile(RemoteFile()) == source);
    // The store goes to a temporary name in the same folder; exactly one such store finishes.
    EXPECT_EQ(CountEvents("STOR-END .index.htm.tidewell-part"), 1);
    // Only the final name remains in the remote folder after the temporary file is renamed over
    // it.
    for (const auto& entry : std::filesystem::directory_iterator(RemoteFile(""))) {
        EXPECT_EQ(entry.path().filename().string(), "index.htm");  // no temporary file is left
    }
    // A single CONNECT shows that login, folder change and store all share one control connection.
    EXPECT_EQ(CountEvents("CONNECT"), 1);  // one connection per upload
    EXPECT_TRUE(boxes.texts().empty());
}

// A zero-byte source still creates the remote file rather than skipping the upload.
TEST_F(UploadTest, EmptySourceUploadsAnEmptyFile) {
    WriteFile(sourcePath(), "");
    FillForServer();
    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    ExpectButtons("Go Update", true, true);
    EXPECT_TRUE(FileExists(RemoteFile()));
    EXPECT_EQ(ReadFile(RemoteFile()), "");
}

TEST_F(UploadTest, NamesAndAbsoluteDirectoriesWithSpecialCharactersWork) {
    const std::string name = "page #1 ?%&.htm";
    const std::string deeper = std::string(kRemoteDirectory) + "/sub dir #2";
    std::filesystem::create_directory(server.home() + "/" + deeper);
    WriteFile(sourceDirectory() + "/" + name, "<html>special</html>");
    // The leading slash makes the folder absolute. The file lands under server.home(), so the test
    // server's root is its home folder.
    FillForServer("/" + deeper);
    dialog->SetDlgItemText(IDC_SOURCE_FILE, sourceDirectory() + "/" + name);

    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    ExpectButtons("Go Update", true, true);
    EXPECT_EQ(ReadFile(server.home() + "/" + deeper + "/" + name), "<html>special</html>");
}

TEST_F(UploadTest, DueDailyTickUploadsAndTheScheduleRunsAgain) {
    WriteFile(sourcePath(), "scheduled");
    FillForServer();
    // The schedule starts one second before 03:00:00. Moving the clock to that moment makes the
    // next tick due.
    FixedClock clock(LocalMoment(2, 59, 59));
    Click(IDC_GO_UPDATE);
    ExpectButtons("Timing", false, true);

    clock.Set(LocalMoment(3, 0, 0));
    dialog->SendTimerMessage(CMainDialog::kScheduleTimer);
    // A due tick stops the timer while its run is in progress.
    EXPECT_FALSE(dialog->IsTimerRunning(CMainDialog::kScheduleTimer));

    ASSERT_TRUE(WaitUntilReported());
    ExpectButtons("Go Update", true, true);
    EXPECT_EQ(ReadFile(RemoteFile()), "scheduled");

    // The restarted schedule does not run the same second again.
    dialog->SendTimerMessage(CMainDialog::kScheduleTimer);
    // The run restarted the timer. This second tick at the same moment starts no new run and
    // leaves the timer running.
    EXPECT_TRUE(dialog->IsTimerRunning(CMainDialog::kScheduleTimer));
}

// Two immediate updates started together must not store at the same time. Each goes through its
// own temporary name and is renamed, so the transfer events alternate begin, end, begin, end.
TEST_F(UploadTest, UploadsStartedBackToBackRunOneAfterTheOther) {
    WriteFile(sourcePath(), EveryByteValue(64 * 1024));
    FillForServer();
    {
        // Both workers start while an upload is in progress; they wait for the upload mutex.
        std::lock_guard<std::mutex> uploadInProgress(UploadMutex());
        // Holding the upload mutex makes both workers wait before connecting. They are started by
        // direct calls, one right after the other.
        dialog->OnUpdateImmediately();
        dialog->OnUpdateImmediately();
        ProcessEventsFor(std::chrono::milliseconds(300));
        // No connection is made while the mutex is held, even after 300 ms of event processing.
        EXPECT_EQ(CountEvents("CONNECT"), 0);
        ExpectButtons("Updating", false, false);
    }
    // Releasing the lock at the end of the block lets both queued uploads finish.
    ASSERT_TRUE(ProcessEventsUntil([this] { return CountEvents("STOR-END") == 2; }));
    ASSERT_TRUE(WaitForWorkersToFinish());
    ASSERT_TRUE(WaitUntilReported());
    ExpectButtons("Go Update", true, true);

    std::vector<std::string> transfers;
    for (const std::string& line : server.Events()) {
        if (line.rfind("STOR-", 0) == 0) {
            transfers.push_back(line);
        }
    }
    // Each upload goes to a temporary name of its own first and is renamed over the live one.
    ASSERT_EQ(transfers.size(), 4u) << testing::PrintToString(transfers);
    // Event lines carry a space between the event and the file name, so the prefix starts with
    // one.
    const std::string prefix = " .index.htm.tidewell-part-";
    EXPECT_EQ(transfers[0].rfind("STOR-BEGIN" + prefix, 0), 0u) << transfers[0];
    // substr(10) drops the ten characters of "STOR-BEGIN", so the end event must name the same
    // temporary file as its begin.
    EXPECT_EQ(transfers[1], "STOR-END" + transfers[0].substr(10));
    EXPECT_EQ(transfers[2].rfind("STOR-BEGIN" + prefix, 0), 0u) << transfers[2];
    EXPECT_EQ(transfers[3], "STOR-END" + transfers[2].substr(10));
    // The two uploads use different temporary names.
    EXPECT_NE(transfers[0], transfers[2]);
}

// A source whose mode is 0444 can still be read and uploaded.
TEST_F(UploadTest, ReadOnlySourceIsUploaded) {
    WriteFile(sourcePath(), "read only");
    ASSERT_EQ(::chmod(sourcePath().c_str(), 0444), 0);
    FillForServer();
    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    ExpectButtons("Go Update", true, true);
    EXPECT_EQ(ReadFile(RemoteFile()), "read only");
}

// The target folder is the source folder, and the target name matches the source name. The source
// keeps its content, and the folder is left with exactly one entry, so no temporary file remains
// there.
TEST_F(UploadTest, TargetDirectoryEqualToTheSourceDirectoryKeepsTheSource) {
    WriteFile(sourcePath(), "same place");
    FillForServer();
    dialog->SetDlgItemText(IDC_TARGET_PATH, sourceDirectory());
    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    EXPECT_EQ(ReadFile(sourcePath()), "same place");
    EXPECT_EQ(ReadFile(RemoteFile()), "same place");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sourceDirectory()),
                            std::filesystem::directory_iterator()),
              1);
}

// After an upload and a save, every regular file under the work folder and the server's home is
// read and searched for the password.
TEST_F(UploadTest, PasswordAppearsInNoFileTheProgramWrites) {
    WriteFile(sourcePath(), "page");
    FillForServer();
    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    Click(IDC_SAVE_SETTING);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Save Setting Success!"});

    // Scanning the server's home also covers the uploaded page and anything the server logged.
    for (const std::string& root : {work.path(), server.home()}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) {
                EXPECT_EQ(ReadFile(entry.path()).find(kPassword), std::string::npos)
                    << entry.path();
            }
        }
    }
}

// Every proxy variable points at a closed port, so the upload succeeds only if it ignores them all
// and connects straight to the server.
TEST_F(UploadTest, ProxyVariablesInTheEnvironmentAreNotUsed) {
    // A proxy would get the account inside a request URL and could not carry active mode; the
    // configuration lives in the window only. Every proxy named here refuses connections.
    const std::string proxy = "http://" + ClosedPortAddress();
    // Each scope sets its variable for the rest of this test.
    EnvironmentVariableScope ftpProxy("ftp_proxy", proxy.c_str());
    EnvironmentVariableScope allProxy("all_proxy", proxy.c_str());
    EnvironmentVariableScope allProxyUpper("ALL_PROXY", proxy.c_str());
    EnvironmentVariableScope noProxy("no_proxy", nullptr);
    EnvironmentVariableScope noProxyUpper("NO_PROXY", nullptr);
    WriteFile(sourcePath(), "direct");
    FillForServer();
    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    ASSERT_TRUE(WaitForWorkersToFinish());
    ExpectButtons("Go Update", true, true);
    EXPECT_EQ(ReadFile(RemoteFile()), "direct");
}

/// A failed upload of one kind: how the window is set up for it.
struct FailureCase {
    // The name labels the instance and is what PrintTo shows.
    const char* name;
    /// "server", "closed" or "silent": where the FTP Server field points.
    const char* target;
    const char* user;
    const char* password;
    const char* directory;
    /// Whether the failure is found before any connection is made.
    bool refusedBeforeConnecting;
    /// A piece of the reason that the button's tooltip and the run log show.
    const char* reasonPart;
};

void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << failure.name;
}

// Runs the shared check below once per failure case listed after it.
class UploadFailureTest : public UploadTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(UploadFailureTest, ReportsErrorReenablesTheButtonsAndKeepsTheScheduleRunning) {
    const FailureCase& failure = GetParam();
    // The second timeout, 2 s, is the one the never-answering case's expected reason names.
    const ShortFtpTimeouts shortTimeouts(
        {std::chrono::milliseconds(1500), std::chrono::seconds(2)});
    // Started for every case, but used only by the case whose target is "silent".
    SilentTcpServer silent;
    WriteFile(sourcePath(), "page");
    FillForServer();
    const std::string target = failure.target;
    // Maps the case's target word to an address; any word other than "server" or "closed" selects
    // the silent server.
    dialog->SetDlgItemText(IDC_FTP_SERVER, target == "server"   ? server.address()
                                           : target == "closed" ? ClosedPortAddress()
                                                                : silent.address());
    dialog->SetDlgItemText(IDC_FTP_USER, failure.user);
    dialog->SetDlgItemText(IDC_FTP_PASSWORD, failure.password);
    dialog->SetDlgItemText(IDC_FTP_PATH, failure.directory);

    // The schedule is started first, so the test can show that a failed immediate run leaves it
    // running.
    Click(IDC_GO_UPDATE);
    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    ExpectButtons("Error", true, true);
    EXPECT_TRUE(dialog->IsTimerRunning(CMainDialog::kScheduleTimer));
    // No case gets as far as storing a file.
    EXPECT_EQ(CountEvents("STOR-BEGIN"), 0);
    // Only cases found during validation are checked for the absence of a connection; the others
    // may connect before failing.
    if (failure.refusedBeforeConnecting) {
        EXPECT_EQ(CountEvents("CONNECT"), 0);
    }
    // These failures show no message box; their reason goes to the tooltip and the run log
    // instead.
    EXPECT_TRUE(boxes.texts().empty());
    // The reason names what to fix, in the tooltip and the run log, without the password.
    const std::string reason = dialog->LastOutcome()->reason;
    EXPECT_NE(reason.find(failure.reasonPart), std::string::npos) << reason;
    // The tooltip holds the whole reason, not just the expected part.
    EXPECT_NE(dialog->goUpdateButton->toolTip().toStdString().find(reason), std::string::npos);
    // The run log names the reason and never holds the password.
    EXPECT_NE(ReadFile(RunLogPath()).find(failure.reasonPart), std::string::npos);
    EXPECT_EQ(ReadFile(RunLogPath()).find(kPassword), std::string::npos);
}

// The two control-character cases add a CR LF or a tab to a field. They are the only cases refused
// before connecting.
INSTANTIATE_TEST_SUITE_P(
    Failures, UploadFailureTest,
    testing::Values(
        FailureCase{"WrongPassword", "server", kUser, "wrong", kRemoteDirectory, false,
                    "Login refused by 127.0.0.1: 530"},
        FailureCase{"UnknownUser", "server", "nobody", kPassword, kRemoteDirectory, false,
                    "Login refused by 127.0.0.1: 530"},
        FailureCase{"MissingDirectory", "server", kUser, kPassword, "no such dir", false,
                    "not found on the server: 550"},
        FailureCase{"ClosedPort", "closed", kUser, kPassword, kRemoteDirectory, false, "refused"},
        FailureCase{"ServerThatNeverAnswers", "silent", kUser, kPassword, kRemoteDirectory, false,
                    "did not answer within 2 s"},
        FailureCase{"LineBreakInDirectory", "server", kUser, kPassword,
                    "up load #?%\r\nDELE index.htm", true, "FTP path holds a control character"},
        FailureCase{"ControlCharacterInUser", "server", "tide\tuser", kPassword, kRemoteDirectory,
                    true, "FTP user holds a control character"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// A directory stands at the remote file's name, so the final step of the upload fails and the
// server reports an error.
TEST_F(UploadTest, TransferTheServerRefusesReportsError) {
    // A directory stands where the file should arrive, so the server refuses to store it.
    std::filesystem::create_directory(RemoteFile());
    WriteFile(sourcePath(), "page");
    FillForServer();
    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    ExpectButtons("Error", true, true);
    // The directory at the remote name is still there after the failed upload.
    EXPECT_TRUE(std::filesystem::is_directory(RemoteFile()));
}

// Each of the five fields gets "\r\nQUIT" appended in turn, while the other four keep working
// values. Every attempt must fail, and none may connect.
TEST_F(UploadTest, ControlCharactersInAnyFieldFailBeforeConnecting) {
    WriteFile(targetPath(), "page");
    const std::string ok[] = {kUser, kPassword, server.address(), kRemoteDirectory};
    for (int field = 0; field < 5; ++field) {
        UploadJob job;
        job.ftpUser = ok[0];
        job.ftpPassword = ok[1];
        job.ftpServer = ok[2];
        job.ftpDirectory = ok[3];
        job.localPath = targetPath();
        // The pointers let one index pick which field to spoil; index 4 is the local path, which
        // has no entry in ok.
        std::string* fields[] = {&job.ftpUser, &job.ftpPassword, &job.ftpServer, &job.ftpDirectory,
                                 &job.localPath};
        *fields[field] += "\r\nQUIT";
        EXPECT_FALSE(UploadFile(job)) << field;
    }
    // Checked once after all five attempts, so a single connection from any of them would fail the
    // test.
    EXPECT_EQ(CountEvents("CONNECT"), 0);
}

// With both timeouts at 800 ms, a server that accepts the connection but never replies must make
// UploadFile give up well inside the 10-second bound.
TEST_F(UploadTest, StalledTransferFailsWithinTheStallTime) {
    // A server that accepts the control connection but never answers: the login phase stalls.
    const ShortFtpTimeouts shortTimeouts(
        {std::chrono::milliseconds(800), std::chrono::milliseconds(800)});
    SilentTcpServer silent;
    WriteFile(targetPath(), "page");
    UploadJob job;
    job.ftpUser = kUser;
    job.ftpPassword = kPassword;
    job.ftpServer = silent.address();
    job.ftpDirectory = kRemoteDirectory;
    job.localPath = targetPath();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(UploadFile(job));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace

namespace {

/// The number of files this process has open.
std::size_t OpenFileCount() {
    // Each entry in /proc/self/fd is one open descriptor. The count includes the one the iteration
    // itself holds, which is the same on every call, so counts can be compared.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// A runaway pattern is worked on without blocking the window's thread. The run fails as a pattern
// failure, and neither the local target nor the live remote page changes.
TEST_F(UploadTest, ARunawayPatternLeavesTheWindowResponsiveAndBothPagesUntouched) {
    WriteFile(sourcePath(), std::string(1024 * 1024, 'a'));
    WriteFile(targetPath(), "previous target");
    WriteFile(RemoteFile(), "live page");
    FillForServer();
    // Clicking the checkbox turns replacement on, so the pattern below is used.
    dialog->GetDlgItemAs<QCheckBox>(IDC_REPLACE_CHECK)->click();
    dialog->SetDlgItemText(IDC_REPLACE_PATTERN, "(a|aa)+b\\1");
    dialog->SetDlgItemText(IDC_REPLACE_TO, "x");

    // A timer of the window's thread keeps ticking while the run works on the pattern.
    QTimer heartbeat;
    // Both the beat count and the longest gap between beats are measured, so an occasional stall
    // of the window's thread cannot pass as steady ticking.
    int beats = 0;
    auto lastBeat = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration longestGap{};
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        longestGap = std::max(longestGap, now - lastBeat);
        lastBeat = now;
        ++beats;
    });
    // At a 20 ms interval, any gap near a second means the window's thread was blocked by the run.
    heartbeat.start(20);
    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(ProcessEventsUntil([this] { return dialog->LastOutcome().has_value(); },
                                   std::chrono::minutes(2)));
    heartbeat.stop();
    // More than three beats must happen, and the longest gap must stay under a second, for the
    // whole time the run works on the pattern.
    EXPECT_GT(beats, 3);
    EXPECT_LT(longestGap, std::chrono::seconds(1));

    EXPECT_EQ(dialog->LastOutcome()->failure, FailureKind::Pattern);
    ExpectButtons("Error", true, true);
    ASSERT_TRUE(ProcessEventsUntil([this] { return !boxes.boxes().empty(); }));
    EXPECT_NE(boxes.boxes()[0].text.find("(a|aa)+b\\1"), std::string::npos)
        << boxes.boxes()[0].text;
    EXPECT_EQ(ReadFile(targetPath()), "previous target");
    EXPECT_EQ(ReadFile(RemoteFile()), "live page");
    EXPECT_EQ(CountEvents("CONNECT"), 0);
}

// Runs 200 immediate updates of a mebibyte each. After the first, the process holds no more open
// descriptors than it did then, and the server counts 200 finished stores.
TEST_F(UploadTest, TwoHundredImmediateUpdatesAllCompleteAndLeakNoFiles) {
    const std::string page = EveryByteValue(1024 * 1024);
    WriteFile(sourcePath(), page);
    FillForServer();
    Click(IDC_UPDATE_IMMEDIATELY);  // the first run opens what stays open for good
    ASSERT_TRUE(WaitUntilReported());
    // The baseline is taken after the first run, so descriptors the first run opens for good are
    // not counted as leaks.
    const std::size_t openFiles = OpenFileCount();
    for (int run = 1; run < 200; ++run) {
        Click(IDC_UPDATE_IMMEDIATELY);
        ASSERT_TRUE(WaitUntilReported()) << run;
        ASSERT_TRUE(dialog->LastOutcome()->Completed())
            << run << ": " << dialog->LastOutcome()->reason;
    }
    // The count may shrink but never grow across the 199 further runs.
    EXPECT_LE(OpenFileCount(), openFiles);
    EXPECT_TRUE(ReadFile(RemoteFile()) == page);
    // One finished store per run: the first plus 199 more makes 200.
    EXPECT_EQ(CountEvents("STOR-END"), 200);
}

}  // namespace
