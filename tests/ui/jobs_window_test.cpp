// The Jobs window on the real main window, offscreen: it lists the jobs of a jobs folder, runs,
// opens, saves, enables and removes them, and defers to another process that runs them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "platform/local_clock.h"
#include "resources/resource_ids.h"
#include "support/environment_scope.h"
#include "support/event_loop.h"
#include "support/ftp_test_server.h"
#include "support/message_box_recorder.h"
#include "support/temporary_directory.h"
#include "tests/ui/jobs_window_fixture.h"
#include "ui/jobs_dialog.h"
#include "ui/main_dialog.h"
#include "ui/rules_dialog.h"
#include "workflow/job_folder.h"
#include "workflow/run_log.h"
#include "workflow/scheduler_lock.h"
#include "workflow/settings_file.h"

namespace {

class JobsWindowTest : public JobsWindowFixture {
protected:
    std::string AnswerName(const std::string&) override { return "saved"; }

    std::string Cell(CJobsDialog* window, int row, int column) const {
        QTableWidgetItem* item = window->Table()->item(row, column);
        return item != nullptr ? item->text().toStdString() : std::string();
    }
};

TEST_F(JobsWindowTest, ListsRunsOpensAndRemovesJobs) {
    EnvironmentVariableScope home{"HOME", work.path().c_str()};
    WriteFile(work / ".netrc", "machine 127.0.0.1 login user password secret\n");
    std::filesystem::permissions(
        work / ".netrc", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    WriteJob("prices", "HOUR=04\r\nMINUTE=30\r\nSECOND=00\r\n");
    WriteJob("status", "MODE=Hours\r\nMINUTE=15\r\nSECOND=00\r\nENABLED=0\r\n");
    CJobsDialog* window = OpenJobsWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->Table()->rowCount(), 2);
    EXPECT_EQ(Cell(window, 0, CJobsDialog::Name), "prices");
    EXPECT_EQ(Cell(window, 0, CJobsDialog::Source), work / "prices.html");
    EXPECT_EQ(Cell(window, 0, CJobsDialog::Server), server.address());
    EXPECT_EQ(Cell(window, 0, CJobsDialog::Schedule), "Daily 04:30:00");
    EXPECT_NE(Cell(window, 0, CJobsDialog::NextDue).find(" 04:30:00"), std::string::npos);
    EXPECT_EQ(Cell(window, 1, CJobsDialog::Schedule), "Hourly at :15:00");
    EXPECT_EQ(Cell(window, 1, CJobsDialog::NextDue), "disabled");
    EXPECT_TRUE(window->RunnerLine()->isHidden());
    // The status line names the next job due.
    EXPECT_NE(dialog->CurrentStatusLine().next.find("Next job: prices"), std::string::npos)
        << dialog->CurrentStatusLine().next;

    // Run now: the page goes up and its outcome shows in its row.
    ASSERT_TRUE(window->SelectJob("prices"));
    window->RunButton()->click();
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return Cell(window, 0, CJobsDialog::LastOutcome).find("Completed") != std::string::npos;
    })) << Cell(window, 0, CJobsDialog::LastOutcome);
    EXPECT_EQ(ReadFile(server.home() + "/www/prices.html"), "<p>prices</p>");

    // Enable the disabled job.
    ASSERT_TRUE(window->SelectJob("status"));
    window->EnableButton()->click();
    EXPECT_NE(Cell(window, 1, CJobsDialog::NextDue), "disabled");
    EXPECT_NE(ReadFile(folder() + "/status.ini").find("ENABLED=1"), std::string::npos);

    // Open a job into the window: "Save Setting" then writes back to its file.
    ASSERT_TRUE(window->SelectJob("prices"));
    window->OpenButton()->click();
    EXPECT_EQ(dialog->GetDlgItemText(IDC_SOURCE_FILE), work / "prices.html");
    dialog->SetDlgItemText(IDC_FTP_PATH, "elsewhere");
    dialog->GetDlgItemAs<QPushButton>(IDC_SAVE_SETTING)->click();
    EXPECT_NE(ReadFile(folder() + "/prices.ini").find("FTPDIR=elsewhere"), std::string::npos);

    // Remove, after asking.
    window->RemoveButton()->click();
    ASSERT_FALSE(questions.empty());
    EXPECT_NE(questions.back().find("Remove the job \"prices\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder() + "/prices.ini"));
    ASSERT_EQ(window->Table()->rowCount(), 1);
    EXPECT_EQ(Cell(window, 0, CJobsDialog::Name), "status");
}

TEST_F(JobsWindowTest, SavesTheWindowsFieldsAsANewJob) {
    CJobsDialog* window = OpenJobsWindow();
    dialog->SetDlgItemText(IDC_SOURCE_FILE, work / "page.html");
    dialog->SetDlgItemText(IDC_TARGET_PATH, work / "out");
    dialog->SetDlgItemText(IDC_FTP_USER, "user");
    dialog->SetDlgItemText(IDC_FTP_PASSWORD, "typed-secret");
    dialog->SetDlgItemText(IDC_FTP_PATH, "www");
    dialog->SetDlgItemText(IDC_FTP_SERVER, server.address());
    CJobsDialog::SetQuestion([this](const std::string& text) {
        questions.push_back(text);
        return false;  // the password stays out of the keyring
    });
    window->SaveButton()->click();
    const std::string saved = ReadFile(folder() + "/saved.ini");
    EXPECT_NE(saved.find("FTPS=" + server.address()), std::string::npos) << saved;
    EXPECT_NE(saved.find("ENABLED=1"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("typed-secret"), std::string::npos) << saved;
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("keyring"), std::string::npos);
    ASSERT_EQ(window->Table()->rowCount(), 1);
    EXPECT_EQ(Cell(window, 0, CJobsDialog::Name), "saved");
}

TEST_F(JobsWindowTest, SavingTheWindowAsAJobAsksFirstWhenARulesPatternIsMalformed) {
    // The rules' question, as the window asks it before saving or starting a malformed pattern.
    std::vector<std::string> asked;
    bool answer = false;
    const RulesQuestion previousRules = SetRulesQuestion([&](const std::string& question) {
        asked.push_back(question);
        return answer;
    });
    int namesAsked = 0;
    CJobsDialog::SetNamePrompt([&](const std::string&) {
        ++namesAsked;
        return std::string("saved");
    });
    // The password comes from ~/.netrc: none is typed, so none is offered to the keyring.
    EnvironmentVariableScope home{"HOME", work.path().c_str()};
    WriteFile(work / ".netrc", "machine 127.0.0.1 login user password secret\n");
    std::filesystem::permissions(
        work / ".netrc", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    CJobsDialog* window = OpenJobsWindow();
    dialog->SetDlgItemText(IDC_SOURCE_FILE, work / "page.html");
    dialog->SetDlgItemText(IDC_TARGET_PATH, work / "out");
    dialog->SetDlgItemText(IDC_FTP_USER, "user");
    dialog->SetDlgItemText(IDC_FTP_PATH, "www");
    dialog->SetDlgItemText(IDC_FTP_SERVER, server.address());
    dialog->GetDlgItemAs<QCheckBox>(IDC_REPLACE_CHECK)->setChecked(true);
    dialog->SetDlgItemText(IDC_REPLACE_PATTERN, "(?<y\\d{4}");
    dialog->SetDlgItemText(IDC_REPLACE_TO, "2026");
    const std::string job = folder() + "/saved.ini";

    // No: neither a name is asked nor a job written.
    window->SaveButton()->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("The pattern of rule 1 is malformed:\nMalformed at column 1: the "
                            "group name has no closing >"),
              std::string::npos)
        << asked[0];
    // Rule 1 of a job is refused, unlike the window's own settings file's.
    EXPECT_NE(asked[0].find("A job refuses to run with it. Go on anyway?"), std::string::npos)
        << asked[0];
    EXPECT_EQ(namesAsked, 0);
    EXPECT_FALSE(std::filesystem::exists(job));

    // Yes: saved as asked, and the job refuses the pattern as the question said.
    answer = true;
    window->SaveButton()->click();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(namesAsked, 1);
    ASSERT_TRUE(std::filesystem::exists(job));
    EXPECT_NE(ReadFile(job).find("SREPLACE=(?<y\\d{4}\r\n"), std::string::npos);
    ASSERT_EQ(window->Table()->rowCount(), 1);
    EXPECT_NE(Cell(window, 0, CJobsDialog::LastOutcome).find("malformed at column 1"),
              std::string::npos)
        << Cell(window, 0, CJobsDialog::LastOutcome);

    // A sound rule 1 with a malformed rule 2, added in the rules editor: asked about rule 2.
    dialog->SetDlgItemText(IDC_REPLACE_PATTERN, "2019");
    QTimer::singleShot(0, [] {
        auto* rules = qobject_cast<CRulesDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(rules, nullptr);
        QTest::mouseClick(rules->AddButton(), Qt::LeftButton);
        QTest::keyClicks(rules->PatternEdit(), QStringLiteral("[z-a]"));
        QTest::mouseClick(rules->OkButton(), Qt::LeftButton);
    });
    dialog->OnRules();
    asked.clear();
    answer = false;
    window->SaveButton()->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("The pattern of rule 2 is malformed:\nMalformed at column 2"),
              std::string::npos)
        << asked[0];
    EXPECT_NE(asked[0].find("A job refuses to run with it."), std::string::npos) << asked[0];
    EXPECT_EQ(ReadFile(job).find("[z-a]"), std::string::npos) << "kept as it was";

    // A sound pattern in every rule asks nothing.
    QTimer::singleShot(0, [] {
        auto* rules = qobject_cast<CRulesDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(rules, nullptr);
        rules->List()->setCurrentRow(1);
        rules->PatternEdit()->selectAll();
        QTest::keyClick(rules->PatternEdit(), Qt::Key_Delete);
        QTest::keyClicks(rules->PatternEdit(), QStringLiteral("[a-z]"));
        QTest::mouseClick(rules->OkButton(), Qt::LeftButton);
    });
    dialog->OnRules();
    asked.clear();
    window->SaveButton()->click();
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_NE(ReadFile(job).find("SREPLACE2=[a-z]\r\n"), std::string::npos) << ReadFile(job);
    SetRulesQuestion(previousRules);
}

TEST_F(JobsWindowTest, AnotherProcessRunsTheJobsUntilItEnds) {
    WriteJob("prices", "");
    auto other = std::make_unique<CSchedulerLock>(folder(), "tidewell --serve");
    ASSERT_TRUE(other->TryAcquire());
    CJobsDialog* window = OpenJobsWindow();
    EXPECT_FALSE(dialog->Scheduler()->HasJob("prices"));  // not run a second time
    ASSERT_EQ(window->Table()->rowCount(), 1);
    EXPECT_FALSE(window->RunnerLine()->isHidden());
    EXPECT_NE(window->RunnerLine()->text().toStdString().find("tidewell --serve"),
              std::string::npos);
    EXPECT_NE(dialog->CurrentStatusLine().next.find("Jobs run in process"), std::string::npos);

    other.reset();  // that process ends
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog->Scheduler()->HasJob("prices"); }));
    EXPECT_TRUE(dialog->Scheduler()->State("prices")->started);
    EXPECT_TRUE(window->RunnerLine()->isHidden());
}

TEST_F(JobsWindowTest, ColumnsSayEnabledWatchAndEveryOutcomeInOneWordingWhoeverRanIt) {
    EnvironmentVariableScope home{"HOME", work.path().c_str()};
    WriteFile(work / ".netrc", "machine 127.0.0.1 login user password secret\n");
    std::filesystem::permissions(
        work / ".netrc", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    WriteJob("prices", "ONLYCHANGED=1\r\nWATCH=1\r\n");
    WriteJob("status", "ENABLED=0\r\n");
    CJobsDialog* window = OpenJobsWindow();
    ASSERT_EQ(window->Table()->rowCount(), 2);
    EXPECT_EQ(Cell(window, 0, CJobsDialog::Enabled), "yes");
    EXPECT_EQ(Cell(window, 0, CJobsDialog::Watch), "yes");
    EXPECT_EQ(Cell(window, 1, CJobsDialog::Enabled), "no");
    EXPECT_EQ(Cell(window, 1, CJobsDialog::Watch), "no");
    // Fits a 1280x900 screen at a scale of 2 (640x450 logical pixels), and the screen it is on.
    EXPECT_LE(window->minimumSizeHint().width(), 640);
    EXPECT_LE(window->minimumSizeHint().height(), 450);
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_LE(window->width(), screen.width());
    EXPECT_LE(window->height(), screen.height());
    // A window of its own, never kept above the main window.
    EXPECT_EQ(window->windowFlags() & Qt::WindowType_Mask, Qt::Window);

    // The same page twice: the second run is "Unchanged", never an error.
    ASSERT_TRUE(window->SelectJob("prices"));
    for (const char* words : {" Completed, ", " Unchanged"}) {
        window->RunButton()->click();
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return Cell(window, 0, CJobsDialog::LastOutcome).find(words) != std::string::npos;
        })) << Cell(window, 0, CJobsDialog::LastOutcome);
        ProcessEventsUntil([this] { return !dialog->Scheduler()->Busy(); });
    }
    EXPECT_EQ(Cell(window, 0, CJobsDialog::LastOutcome).find("Error"), std::string::npos);

    // A run another process made reaches the table as it lands in the run log.
    UpdateOutcome elsewhere;
    elsewhere.job = "status";
    elsewhere.trigger = UpdateTrigger::CommandLine;
    elsewhere.unchanged = true;
    elsewhere.started = std::time(nullptr);
    ASSERT_TRUE(AppendRunLog(elsewhere));
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return Cell(window, 1, CJobsDialog::LastOutcome) ==
               LocalTimestamp(elsewhere.started) + " Unchanged";
    })) << Cell(window, 1, CJobsDialog::LastOutcome);
}

}  // namespace
