// The status line under the window's buttons and the "Schedule" menu's commands, with the clock
// redirected and a real FTP server on 127.0.0.1.
#include "workflow/status_line.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <vector>

#include "support/fixed_clock.h"
#include "support/ftp_test_server.h"
#include "tests/workflow/workflow_fixture.h"
#include "ui/url_opener.h"
#include "workflow/run_log.h"
#include "workflow/schedule.h"

namespace {

/// The moment `days` after today's local date at hour:minute:second.
std::time_t DayMoment(int days, int hour, int minute, int second) {
    // Only the date of this moment is kept, because every time field is replaced below.
    std::time_t today = LocalMoment(12, 0, 0);
    std::tm parts{};
    localtime_r(&today, &parts);
    // This may run past the month's end; mktime normalises it, so day 31 plus 1 becomes the 1st of
    // the next month.
    parts.tm_mday += days;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // A value of -1 lets mktime work out daylight saving for the target day, so the result stays
    // at the wall-clock time asked for.
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

// tm_mon counts from 0, so 11 is December, and tm_year counts from 1900. The expected text writes
// the day without a leading zero ("1 Jan") and the time padded to two digits ("03:00:00",
// "23:05:09").
TEST(DescribeMomentTest, NamesDayAndMonthInEnglish) {
    std::tm parts{};
    parts.tm_year = 2026 - 1900;
    parts.tm_mon = 11;
    parts.tm_mday = 14;
    parts.tm_hour = 3;
    parts.tm_isdst = -1;
    EXPECT_EQ(DescribeMoment(std::mktime(&parts)), "Mon 14 Dec 03:00:00");
    parts.tm_mon = 0;
    parts.tm_mday = 1;
    parts.tm_hour = 23;
    parts.tm_min = 5;
    parts.tm_sec = 9;
    EXPECT_EQ(DescribeMoment(std::mktime(&parts)), "Thu 1 Jan 23:05:09");
}

// The result is always strictly after now, so a daily 03:00:00 asked at 03:00:00 falls on
// tomorrow. An hour of 24 or a second of 60 gives no time at all.
TEST(NextDueSecondTest, FindsTheFirstMatchingSecondAfterNow) {
    struct Case {
        const char* name;
        ScheduleMode mode;
        ScheduleTime time;
        std::time_t now;
        std::optional<std::time_t> expected;
    };
    // In Hours mode the hour field is ignored: {23, 15, 30} at 04:10:00 gives 04:15:30 in the same
    // hour, and at 04:20:00 it gives 05:15:30.
    const Case cases[] = {
        {"daily later today",
         ScheduleMode::Daily,
         {3, 0, 0},
         DayMoment(0, 2, 59, 59),
         DayMoment(0, 3, 0, 0)},
        {"daily at the moment itself: tomorrow",
         ScheduleMode::Daily,
         {3, 0, 0},
         DayMoment(0, 3, 0, 0),
         DayMoment(1, 3, 0, 0)},
        {"daily passed today",
         ScheduleMode::Daily,
         {7, 30, 0},
         DayMoment(0, 22, 0, 0),
         DayMoment(1, 7, 30, 0)},
        {"hours later this hour",
         ScheduleMode::Hours,
         {23, 15, 30},
         DayMoment(0, 4, 10, 0),
         DayMoment(0, 4, 15, 30)},
        {"hours passed this hour",
         ScheduleMode::Hours,
         {0, 15, 30},
         DayMoment(0, 4, 20, 0),
         DayMoment(0, 5, 15, 30)},
        {"hours over midnight",
         ScheduleMode::Hours,
         {0, 0, 0},
         DayMoment(0, 23, 59, 59),
         DayMoment(1, 0, 0, 0)},
        {"hour 24 never", ScheduleMode::Daily, {24, 0, 0}, DayMoment(0, 2, 0, 0), std::nullopt},
        {"second 60 never", ScheduleMode::Hours, {0, 0, 60}, DayMoment(0, 2, 0, 0), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextDueSecond(c.mode, c.time, c.now), c.expected) << c.name;
    }
}

TEST(DescribeScheduleStatusTest, ShowsTheLastOutcomeAndWhatComesNext) {
    UpdateOutcome failed;
    failed.failure = FailureKind::Network;
    failed.reason = "Login refused by ftp.example.com: 530 Login incorrect.";
    failed.started = DayMoment(0, 3, 0, 0);
    ScheduleStatus status;
    // A default status is not timing, so both parts of the line collapse to "Schedule stopped".
    EXPECT_EQ(DescribeScheduleStatus(status).OneLine(), "Schedule stopped");

    status.timing = true;
    status.nextDue = DayMoment(1, 3, 0, 0);
    status.lastOutcome = failed;
    const StatusLine line = DescribeScheduleStatus(status);
    EXPECT_EQ(line.last,
              "Last update 03:00:00: Error: Login refused by ftp.example.com: 530 Login "
              "incorrect.");
    EXPECT_EQ(line.next, "Next update: " + DescribeMoment(DayMoment(1, 3, 0, 0)));
    // OneLine joins the two parts with " | ".
    EXPECT_EQ(line.OneLine(), line.last + " | " + line.next);

    // A pending retry comes before the next due time, and shows in its place.
    status.retryDue = DayMoment(0, 3, 1, 0);
    EXPECT_EQ(DescribeScheduleStatus(status).next, "Retry: " + DescribeMoment(*status.retryDue));
    // These cases are checked with both times cleared, so each text is shown without a competing
    // due time.
    status.nextDue.reset();  // a time that never comes due
    status.retryDue.reset();
    EXPECT_EQ(DescribeScheduleStatus(status).next,
              "Next update: never, the time set is not a time of day");
    // While a run is going on, the next part shows its current stage.
    status.updating = true;
    status.stage = "Uploading";
    EXPECT_EQ(DescribeScheduleStatus(status).next, "Updating: Uploading");
}

/// The window's status line and its "Schedule" menu, the clock at 02:00:00 today.
class StatusLineTest : public WorkflowTest {
protected:
    // Because the clock is at 02:00:00, the daily 03:00:00 that the filled form gives is still due
    // later today.
    FixedClock clock{LocalMoment(2, 0, 0)};
    FtpTestServer server{"user", "secret"};

    void SetUp() override {
        WorkflowTest::SetUp();
        ASSERT_TRUE(server.running());
        std::filesystem::create_directory(server.home() + "/public_html");
        // The page is 11 bytes long, which is the count that the completed outcome reports.
        WriteFile(sourcePath(), "<p>page</p>");
        FillRequired(server.address(), "public_html");
    }

    const StatusLine& Line() const { return dialog->CurrentStatusLine(); }

    /// Sets the clock to `moment`, delivers a tick and waits for the run it starts.
    void RunAt(std::time_t moment) {
        // The tick must switch the line to "Updating" before returning; rfind(..., 0) == 0 is a
        // starts-with test. Only after that does the test wait for the run's report.
        clock.Set(moment);
        dialog->SendTimerMessage(CMainDialog::kScheduleTimer);
        EXPECT_EQ(Line().next.rfind("Updating", 0), 0u) << Line().next;
        ASSERT_TRUE(WaitUntilReported());
    }
};

TEST_F(StatusLineTest, ShowsTheNextDueTimeForDailyAndHours) {
    EXPECT_EQ(Line().OneLine(), "Schedule stopped");
    Click(IDC_GO_UPDATE);
    EXPECT_EQ(Line().next, "Next update: " + DescribeMoment(LocalMoment(3, 0, 0)));
    EXPECT_EQ(Line().last, "");

    // A changed field shows at the next tick, as the schedule itself reads it then.
    dialog->GetDlgItemAs<QRadioButton>(IDC_HOURS)->click();
    dialog->SetDlgItemText(IDC_MINUTE, "15");
    dialog->SetDlgItemText(IDC_SECOND, "30");
    dialog->SendTimerMessage(CMainDialog::kScheduleTimer);
    EXPECT_EQ(Line().next, "Next update: " + DescribeMoment(LocalMoment(2, 15, 30)));

    // A second of 75 is not a time of day, so there is no due time and the line reads "never".
    dialog->SetDlgItemText(IDC_SECOND, "75");
    dialog->SendTimerMessage(CMainDialog::kScheduleTimer);
    EXPECT_EQ(Line().next, "Next update: never, the time set is not a time of day");
}

TEST_F(StatusLineTest, ShowsTheOutcomeOfASuccessfulRunAndThenTheNextDay) {
    Click(IDC_GO_UPDATE);
    RunAt(LocalMoment(3, 0, 0));
    EXPECT_EQ(Line().last, "Last update 03:00:00: Completed, 11 bytes");
    EXPECT_EQ(Line().next, "Next update: " + DescribeMoment(DayMoment(1, 3, 0, 0)));
    EXPECT_EQ(ReadFile(server.home() + "/public_html/index.htm"), "<p>page</p>");
}

TEST_F(StatusLineTest, ShowsTheReasonOfARefusedLoginAndTheRetry) {
    dialog->SetDlgItemText(IDC_FTP_PASSWORD, "wrong");
    Click(IDC_GO_UPDATE);
    RunAt(LocalMoment(3, 0, 0));
    const std::string& last = Line().last;
    EXPECT_EQ(last.rfind("Last update 03:00:00: Error: Login refused by 127.0.0.1", 0), 0u) << last;
    EXPECT_NE(last.find("530"), std::string::npos) << last;
    // The reason quotes the server's 530 reply but must not contain the password that was entered.
    EXPECT_EQ(last.find("wrong"), std::string::npos) << last;  // never the password
    ASSERT_TRUE(dialog->PendingRetry().has_value());
    EXPECT_EQ(Line().next, "Retry: " + DescribeMoment(*dialog->PendingRetry()));
}

// A reason quoting a path with a carriage return and an escape sequence: the window shows
// them written out, while the outcome itself keeps the path as it was.
TEST_F(StatusLineTest, ControlCharactersInAReasonShowWrittenOut) {
    // Here "\r" stands for a carriage return and "\x1b[2J" for an escape sequence. The expected
    // text writes them out as backslash sequences. The file is never created, so the run fails and
    // its reason quotes the path.
    const std::string source = sourceDirectory() + "/in\rdex\x1b[2J.htm";  // never created
    const std::string shown = sourceDirectory() + "/in\\rdex\\x1b[2J.htm";
    dialog->SetDlgItemText(IDC_SOURCE_FILE, source);
    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    ASSERT_TRUE(dialog->LastOutcome().has_value());
    EXPECT_NE(dialog->LastOutcome()->reason.find(source), std::string::npos)
        << dialog->LastOutcome()->reason;

    // The label gets a width only once the window is shown and its events are processed, so the
    // check waits for that before reading the text.
    dialog->show();
    auto* last = dialog->findChild<QLabel*>("statusLast");
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return last->width() > 0; }));
    auto* row = dialog->findChild<QWidget*>("statusRow");
    ASSERT_NE(row, nullptr);
    const auto* goUpdate = dialog->GetDlgItemAs<QPushButton>(IDC_GO_UPDATE);
    // The test waits for the message box that the failed run raises, so its text can be checked
    // like the tooltips.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !boxes.boxes().empty(); }));
    const std::string box = boxes.texts().front();
    for (const std::string& text :
         {row->toolTip().toStdString(), goUpdate->toolTip().toStdString(), box}) {
        EXPECT_NE(text.find(shown), std::string::npos) << text;
        EXPECT_EQ(text.find_first_of("\r\x1b"), std::string::npos) << text;
    }
    // The label may cut the line short; what it shows holds no control character either.
    const std::string label = last->text().toStdString();
    EXPECT_EQ(label.rfind("Last update ", 0), 0u) << label;
    EXPECT_EQ(label.find_first_of("\r\x1b"), std::string::npos) << label;
}

TEST_F(StatusLineTest, StopScheduleStopsTheTimerDropsTheRetryAndGivesTheButtonBack) {
    QAction* stop = dialog->StopScheduleItem();
    ASSERT_NE(stop, nullptr);
    EXPECT_FALSE(stop->isEnabled());
    // A closed port makes the scheduled run fail, which leaves a retry pending for Stop schedule
    // to drop.
    dialog->SetDlgItemText(IDC_FTP_SERVER, ClosedPortAddress());
    Click(IDC_GO_UPDATE);
    EXPECT_TRUE(stop->isEnabled());
    RunAt(LocalMoment(3, 0, 0));
    ASSERT_TRUE(dialog->PendingRetry().has_value());
    ExpectButtons("Error", true, true);

    stop->trigger();
    EXPECT_FALSE(dialog->IsTimerRunning(CMainDialog::kScheduleTimer));
    EXPECT_FALSE(dialog->PendingRetry().has_value());
    EXPECT_FALSE(stop->isEnabled());
    ExpectButtons("Go Update", true, true);
    EXPECT_EQ(Line().next, "Schedule stopped");
    EXPECT_NE(Line().last.find("Error"), std::string::npos);  // the outcome stays in view

    // Nothing runs at the next due time, or at the retry's time.
    clock.Set(LocalMoment(3, 1, 0));
    ProcessEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(dialog->LastOutcome()->started, LocalMoment(3, 0, 0));

    // Starting again works as before.
    dialog->SetDlgItemText(IDC_FTP_SERVER, server.address());
    Click(IDC_GO_UPDATE);
    ExpectButtons("Timing", false, true);
    EXPECT_TRUE(stop->isEnabled());
    // With the clock at 03:01:00, today's 03:00:00 has already passed, so the next run falls on
    // tomorrow's 03:00:00.
    RunAt(DayMoment(1, 3, 0, 0));
    EXPECT_TRUE(dialog->LastOutcome()->Completed()) << dialog->LastOutcome()->reason;
}

// "Update Immediately" runs the page once and leaves the schedule as it was: stopped after
// "Stop schedule", and never started when "Go Update" was never pressed.
TEST_F(StatusLineTest, UpdateImmediatelyNeverStartsTheSchedule) {
    for (const bool startedFirst : {false, true}) {
        SCOPED_TRACE(startedFirst ? "after Stop schedule" : "never started");
        if (startedFirst) {
            Click(IDC_GO_UPDATE);
            dialog->StopScheduleItem()->trigger();
        }
        ASSERT_EQ(Line().next, "Schedule stopped");
        Click(IDC_UPDATE_IMMEDIATELY);
        ASSERT_TRUE(WaitUntilReported());
        ASSERT_TRUE(dialog->LastOutcome()->Completed()) << dialog->LastOutcome()->reason;
        EXPECT_EQ(Line().next, "Schedule stopped");
        EXPECT_FALSE(dialog->IsTimerRunning(CMainDialog::kScheduleTimer));
        EXPECT_FALSE(dialog->StopScheduleItem()->isEnabled());
        ExpectButtons("Go Update", true, true);

        // The due time passes without a run.
        clock.Set(LocalMoment(3, 0, 0));
        dialog->SendTimerMessage(CMainDialog::kScheduleTimer);
        EXPECT_FALSE(dialog->IsUpdating());
        // The last outcome is still the immediate run, so the tick that came due started nothing.
        EXPECT_EQ(dialog->LastOutcome()->trigger, UpdateTrigger::Immediate);
        // The clock goes back to 02:00:00, so the second pass starts from the same moment as the
        // first.
        clock.Set(LocalMoment(2, 0, 0));
    }
}

/// Records the URLs the window asks the desktop to open, launching nothing.
class UrlRecorder {
public:
    // The opener reports success for every URL, so the window acts as if the desktop opened it.
    // The previous opener is kept and put back on destruction, so later tests get it back.
    UrlRecorder() {
        previous_ = SetUrlOpener([this](const QUrl& url) {
            urls.push_back(url);
            return true;
        });
    }
    ~UrlRecorder() { SetUrlOpener(std::move(previous_)); }
    std::vector<QUrl> urls;

private:
    UrlOpener previous_;
};

TEST_F(StatusLineTest, OpenRunLogOpensTheLogOnceItExistsAndSaysSoBefore) {
    UrlRecorder desktop;
    // Before any run there is no log yet. The window then shows a box that names the path and
    // opens nothing.
    dialog->OpenRunLogItem()->trigger();
    EXPECT_TRUE(desktop.urls.empty());
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("does not exist yet"), std::string::npos) << boxes.texts()[0];
    EXPECT_NE(boxes.texts()[0].find(RunLogPath()), std::string::npos) << boxes.texts()[0];

    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    // The boxes from the run and the first trigger are cleared, so the check below sees only what
    // the second trigger raised.
    boxes.clear();
    dialog->OpenRunLogItem()->trigger();
    EXPECT_TRUE(boxes.texts().empty());
    ASSERT_EQ(desktop.urls.size(), 1u);
    // Once the run has written the log, it is opened as a local file URL of the run log's path.
    EXPECT_EQ(desktop.urls[0], QUrl::fromLocalFile(QString::fromStdString(RunLogPath())));
}

}  // namespace
