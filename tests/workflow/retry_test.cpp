// Retries of scheduled runs that failed on the network, driven by the schedule's own ticks
// with the clock redirected.
#include <QPushButton>

#include "support/fixed_clock.h"
#include "support/ftp_test_server.h"
#include "tests/workflow/workflow_fixture.h"
#include "workflow/run_log.h"
#include "workflow/upload_status_message.h"

namespace {

class RetryTest : public WorkflowTest {
protected:
    // The clock starts one second before 03:00:00, the due time these tests tick at.
    FixedClock clock{LocalMoment(2, 59, 59)};

    void SetUp() override {
        WorkflowTest::SetUp();
        WriteFile(sourcePath(), "page");
        // Every test starts with an address at a closed port, so a run fails on the network unless
        // a test puts a real server in its place.
        FillRequired(ClosedPortAddress(), "public_html");
    }

    /// Sets the clock to `moment`, delivers a tick and waits for the run it starts.
    void TickAt(std::time_t moment) {
        clock.Set(moment);
        // The schedule timer's message is sent directly rather than waiting for a real timer, so
        // the redirected clock decides what is due.
        dialog->SendTimerMessage(CMainDialog::kScheduleTimer);
        // An ASSERT in this void helper returns only from the helper, and the calling test goes
        // on.
        ASSERT_TRUE(WaitUntilReported());
    }

    int LogLinesWith(const std::string& text) const {
        int count = 0;
        // The whole run log is read again on each call, and each line that contains the text is
        // counted once.
        std::istringstream log(ReadFile(RunLogPath()));
        for (std::string line; std::getline(log, line);) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }
};

TEST_F(RetryTest, ANetworkFailureIsTriedAgainAfterOneFiveAndFifteenMinutes) {
    // Go update only arms the schedule; the first run happens on the tick at the due time.
    Click(IDC_GO_UPDATE);
    const std::time_t due = LocalMoment(3, 0, 0);
    TickAt(due);
    ASSERT_EQ(dialog->LastOutcome()->trigger, UpdateTrigger::Schedule);
    ASSERT_EQ(dialog->LastOutcome()->failure, FailureKind::Network);

    // failedAt moves forward by each delay, so each retry is due its delay after the previous
    // failure, not after the first one.
    std::time_t failedAt = due;
    for (const int delay : CMainDialog::kRetryDelaysSeconds) {
        ASSERT_EQ(dialog->PendingRetry(), failedAt + delay);
        // A tick before the retry is due runs nothing.
        clock.Set(failedAt + delay - 1);
        // A tick one second early must start no run and must leave the schedule timer running.
        dialog->SendTimerMessage(CMainDialog::kScheduleTimer);
        EXPECT_TRUE(dialog->IsTimerRunning(CMainDialog::kScheduleTimer));
        TickAt(failedAt + delay);
        EXPECT_EQ(dialog->LastOutcome()->trigger, UpdateTrigger::Retry);
        failedAt += delay;
    }
    // The retries are used up: the schedule waits for its next due time.
    EXPECT_FALSE(dialog->PendingRetry().has_value());
    // After the last retry fails, the buttons still show Error.
    ExpectButtons("Error", true, true);
    // The log holds one scheduled run and one line for each of the three retries.
    EXPECT_EQ(LogLinesWith("trigger=\"schedule\""), 1);
    EXPECT_EQ(LogLinesWith("trigger=\"retry\""), 3);
}

TEST_F(RetryTest, ARetryThatSucceedsEndsTheRetries) {
    FtpTestServer server("user", "secret");
    std::filesystem::create_directory(server.home() + "/public_html");
    Click(IDC_GO_UPDATE);
    TickAt(LocalMoment(3, 0, 0));
    ASSERT_TRUE(dialog->PendingRetry().has_value());
    // Pointing the address at the test server between the failure and the retry lets the retry
    // succeed.
    dialog->SetDlgItemText(IDC_FTP_SERVER, server.address());  // the network is back
    // The tick lands exactly on the pending retry's time.
    TickAt(*dialog->PendingRetry());
    EXPECT_TRUE(dialog->LastOutcome()->Completed()) << dialog->LastOutcome()->reason;
    EXPECT_FALSE(dialog->PendingRetry().has_value());
    EXPECT_EQ(ReadFile(server.home() + "/public_html/index.htm"), "page");
}

TEST_F(RetryTest, ImmediateRunsAndFileErrorsAreNotRetried) {
    // An immediate run that fails on the network sets no retry.
    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    EXPECT_EQ(dialog->LastOutcome()->failure, FailureKind::Network);
    EXPECT_FALSE(dialog->PendingRetry().has_value());

    // A missing source file gives a file error, which sets no retry either and ends in a message
    // box.
    dialog->SetDlgItemText(IDC_SOURCE_FILE, work / "missing.htm");
    Click(IDC_GO_UPDATE);
    TickAt(LocalMoment(3, 0, 0));
    EXPECT_EQ(dialog->LastOutcome()->failure, FailureKind::File);
    EXPECT_FALSE(dialog->PendingRetry().has_value());
    ASSERT_TRUE(ProcessEventsUntil([this] { return !boxes.boxes().empty(); }));
}

TEST_F(RetryTest, TheButtonsTooltipShowsTheLastOutcomeWithItsTime) {
    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    const std::string tip = dialog->goUpdateButton->toolTip().toStdString();
    // rfind at position 0 checks that the tooltip starts with the prefix, whose time comes from
    // the fixed clock.
    EXPECT_EQ(tip.rfind("Last update 02:59:59: Error: ", 0), 0u) << tip;
    EXPECT_NE(tip.find(dialog->LastOutcome()->reason), std::string::npos) << tip;
}

TEST_F(RetryTest, GoUpdateReadsReplacingWhileTheReplacementRuns) {
    Click(IDC_GO_UPDATE);
    // Only the "Replacing" stage changes the label; "Reading" and "Writing" both show "Timing".
    dialog->SendMessage(WM_UPDATE_STAGE, reinterpret_cast<WPARAM>("Reading"), 0);
    ExpectButtons("Timing", false, true);
    dialog->SendMessage(WM_UPDATE_STAGE, reinterpret_cast<WPARAM>("Replacing"), 0);
    ExpectButtons("Replacing", false, true);
    dialog->SendMessage(WM_UPDATE_STAGE, reinterpret_cast<WPARAM>("Writing"), 0);
    ExpectButtons("Timing", false, true);
}

}  // namespace
