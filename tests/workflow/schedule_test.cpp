#include "workflow/schedule.h"

#include <QRadioButton>

#include "support/fixed_clock.h"
#include "tests/workflow/workflow_fixture.h"

namespace {

TEST(ParseTimeFieldTest, ReadsLikeAtoi) {
    const std::pair<const char*, int> cases[] = {
        {"03", 3}, {"7", 7},    {" 7", 7},  {"15abc", 15}, {"abc", 0},
        {"", 0},   {"-1", -1},  {"+5", 5},  {"24", 24},    {"99999999999999", INT_MAX},
        {"  ", 0}, {"0x10", 0}, {"1 2", 1},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ParseTimeField(text), value) << '"' << text << '"';
    }
}

TEST(FindDueSecondTest, FindsTheConfiguredSecondBetweenTwoTicks) {
    struct Case {
        const char* name;
        ScheduleMode mode;
        ScheduleTime time;
        std::time_t previous;
        std::time_t now;
        bool due;
    };
    const std::time_t three = LocalMoment(3, 0, 0);
    const Case cases[] = {
        {"daily on time", ScheduleMode::Daily, {3, 0, 0}, three - 1, three, true},
        {"daily a second early", ScheduleMode::Daily, {3, 0, 0}, three - 2, three - 1, false},
        {"daily a second late", ScheduleMode::Daily, {3, 0, 0}, three, three + 1, false},
        {"daily late tick", ScheduleMode::Daily, {3, 0, 0}, three - 1, three + 3, true},
        {"daily other hour", ScheduleMode::Daily, {4, 0, 0}, three - 1, three, false},
        {"hours ignores the hour", ScheduleMode::Hours, {17, 0, 0}, three - 1, three, true},
        {"hours late tick", ScheduleMode::Hours, {0, 0, 0}, three - 5, three + 5, true},
        {"hour 24 never", ScheduleMode::Daily, {24, 0, 0}, three - 1, three + 86400, false},
        {"minute 60 never", ScheduleMode::Hours, {0, 60, 0}, three - 1, three + 86400, false},
        {"clock set back", ScheduleMode::Daily, {3, 0, 0}, three + 10, three, false},
        {"clock jumps a day", ScheduleMode::Daily, {3, 0, 0}, three - 86400 * 3, three + 5, true},
    };
    for (const Case& c : cases) {
        const std::optional<std::time_t> due = FindDueSecond(c.mode, c.time, c.previous, c.now);
        EXPECT_EQ(due.has_value(), c.due) << c.name;
    }
    EXPECT_EQ(FindDueSecond(ScheduleMode::Daily, {3, 0, 0}, three - 1, three + 3), three);
}

/// The schedule's handlers on the window with a fixed clock. The source is missing, so a run of
/// the job shows itself as the file-error box and nothing is uploaded.
class ScheduleTest : public WorkflowTest {
protected:
    FixedClock clock{LocalMoment(2, 59, 58)};

    void SetUp() override {
        WorkflowTest::SetUp();
        FillRequired("127.0.0.1:9", "public_html");
    }

    /// Delivers a tick at the given time. A tick that starts a run stops timer 1; the run then
    /// goes on in the worker, and the tick returns once it has reported and shown its box.
    void TickAt(int hour, int minute, int second) {
        clock.Set(LocalMoment(hour, minute, second));
        const std::size_t shown = boxes.boxes().size();
        dialog->SendTimerMessage(CMainDialog::kScheduleTimer);
        if (!dialog->IsTimerRunning(CMainDialog::kScheduleTimer)) {
            ASSERT_TRUE(WaitUntilReported());
            ASSERT_TRUE(ProcessEventsUntil([&] { return boxes.boxes().size() > shown; }));
        }
    }

    bool JobRan() const { return !boxes.boxes().empty(); }
};

TEST_F(ScheduleTest, GoUpdateStartsTheTimerAndShowsTiming) {
    Click(IDC_GO_UPDATE);
    ExpectButtons("Timing", false, true);
    EXPECT_TRUE(dialog->IsTimerRunning(CMainDialog::kScheduleTimer));
    EXPECT_FALSE(JobRan());
}

TEST_F(ScheduleTest, DailyRunsAtTheConfiguredTimeOnly) {
    Click(IDC_GO_UPDATE);
    TickAt(2, 59, 59);
    EXPECT_FALSE(JobRan());
    EXPECT_TRUE(dialog->IsTimerRunning(CMainDialog::kScheduleTimer));
    TickAt(3, 0, 0);
    EXPECT_TRUE(JobRan());
    // The failed run reported back and the schedule goes on.
    EXPECT_TRUE(dialog->IsTimerRunning(CMainDialog::kScheduleTimer));
    EXPECT_EQ(dialog->LastOutcome()->trigger, UpdateTrigger::Schedule);
}

TEST_F(ScheduleTest, LateTickStillRunsTheSkippedSecond) {
    Click(IDC_GO_UPDATE);
    TickAt(2, 59, 59);
    TickAt(3, 0, 2);
    EXPECT_TRUE(JobRan());
}

TEST_F(ScheduleTest, GoUpdatePressedWhileTheTimerRunsStillFindsTheDueSecond) {
    // After a reported upload the started schedule's timer runs and "Go Update" is enabled
    // again. Pressing it in the due second restarts the timer, so the second's own tick comes
    // late.
    Click(IDC_GO_UPDATE);
    dialog->OnUploadStatus(reinterpret_cast<WPARAM>("Completed"), 0);
    TickAt(2, 59, 59);
    clock.Set(LocalMoment(3, 0, 0));
    Click(IDC_GO_UPDATE);
    EXPECT_FALSE(JobRan());
    TickAt(3, 0, 1);
    EXPECT_TRUE(JobRan());
}

TEST_F(ScheduleTest, HoursRunsAtMinuteAndSecondWhateverTheHourBoxShows) {
    dialog->GetDlgItemAs<QRadioButton>(IDC_HOURS)->click();
    dialog->SetDlgItemText(IDC_HOUR, "11");
    dialog->SetDlgItemText(IDC_MINUTE, "15");
    dialog->SetDlgItemText(IDC_SECOND, "30");
    clock.Set(LocalMoment(7, 15, 29));
    Click(IDC_GO_UPDATE);
    TickAt(7, 15, 30);
    EXPECT_TRUE(JobRan());
}

TEST_F(ScheduleTest, TimeFieldsReadLikeAtoi) {
    // "ab" in the hour box counts as 0, " 7" in the minute box as 7.
    dialog->SetDlgItemText(IDC_HOUR, "ab");
    dialog->SetDlgItemText(IDC_MINUTE, " 7");
    clock.Set(LocalMoment(0, 6, 59));
    Click(IDC_GO_UPDATE);
    TickAt(0, 7, 0);
    EXPECT_TRUE(JobRan());
}

TEST_F(ScheduleTest, NeverRunsTwiceInOneSecondWhenTheClockIsSetBack) {
    Click(IDC_GO_UPDATE);
    TickAt(3, 0, 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The schedule is started again and the clock goes back over the second that ran.
    clock.Set(LocalMoment(3, 0, 0));
    dialog->OnGoUpdate();
    TickAt(2, 59, 59);
    TickAt(3, 0, 0);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(dialog->IsTimerRunning(CMainDialog::kScheduleTimer));
}

TEST_F(ScheduleTest, SecondThatRanEarlierNeverRunsAgainWhenTheClockGoesBackFurther) {
    dialog->GetDlgItemAs<QRadioButton>(IDC_HOURS)->click();
    dialog->SetDlgItemText(IDC_MINUTE, "15");
    dialog->SetDlgItemText(IDC_SECOND, "30");
    // The schedule is started again before each run.
    const auto runAround = [this](int hour) {
        clock.Set(LocalMoment(hour, 15, 29));
        dialog->OnGoUpdate();
        TickAt(hour, 15, 30);
    };
    runAround(3);
    runAround(4);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    // The clock goes back over both runs: the first run's second comes again.
    runAround(3);
    EXPECT_EQ(boxes.boxes().size(), 2u);
    EXPECT_TRUE(dialog->IsTimerRunning(CMainDialog::kScheduleTimer));
}

TEST_F(ScheduleTest, SettingsCheckNamesTheFirstEmptyFieldInOrder) {
    const std::pair<int, const char*> fields[] = {
        {IDC_SOURCE_FILE, "Source File is Empty!"}, {IDC_TARGET_PATH, "Target Path is Empty!"},
        {IDC_FTP_USER, "FTP User is Empty!"},       {IDC_FTP_PASSWORD, "FTP Password is Empty!"},
        {IDC_FTP_PATH, "Ftp Path is Empty!"},       {IDC_FTP_SERVER, "Ftp Server is Empty!"},
    };
    // Emptied from the last field to the first, each check names the earliest empty one.
    for (int button : {IDC_GO_UPDATE, IDC_UPDATE_IMMEDIATELY}) {
        FillRequired("127.0.0.1:9", "public_html");
        for (int i = 5; i >= 0; --i) {
            dialog->SetDlgItemText(fields[i].first, "");
            boxes.clear();
            Click(button);
            EXPECT_EQ(boxes.texts(), std::vector<std::string>{fields[i].second}) << button;
            ExpectButtons("Go Update", true, true);
            EXPECT_FALSE(dialog->IsTimerRunning(CMainDialog::kScheduleTimer));
        }
    }
}

TEST_F(ScheduleTest, FieldOfSpacesPassesTheCheck) {
    dialog->SetDlgItemText(IDC_FTP_PATH, " ");
    Click(IDC_GO_UPDATE);
    EXPECT_TRUE(boxes.texts().empty());
    ExpectButtons("Timing", false, true);
}

}  // namespace
