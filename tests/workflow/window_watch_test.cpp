// The window's own settings with WATCH=1: once "Go Update" has started them, a change of the
// source publishes it through the window's scheduler, as the run log and the status show.
#include <filesystem>

#include "support/ftp_test_server.h"
#include "tests/workflow/workflow_fixture.h"
#include "workflow/run_log.h"

namespace {

class WindowWatchTest : public WorkflowTest {
protected:
    FtpTestServer server{"user", "secret"};
};

TEST_F(WindowWatchTest, AStartedWindowPublishesItsSourceWhenItChanges) {
    ASSERT_TRUE(server.running());
    std::filesystem::create_directory(server.home() + "/www");
    WriteFile(sourcePath(), "<p>before</p>");
    WriteFile(work / "Setting.ini",
              "[Setting]\nSource=" + sourcePath() + "\nTarget=" + targetDirectory() +
                  "\nFTPUSER=user\nFTPS=" + server.address() + "\nFTPDIR=www\nWATCH=1\n");
    dialog->OnReadSetting();
    dialog->SetDlgItemText(IDC_FTP_PASSWORD, "secret");
    EXPECT_EQ(dialog->Scheduler()->WatchedSource(CMainDialog::kWindowJob), "")
        << "nothing is watched before the window's job is started";
    Click(IDC_GO_UPDATE);
    EXPECT_EQ(dialog->Scheduler()->WatchedSource(CMainDialog::kWindowJob), sourcePath());

    WriteFile(sourcePath(), "<p>after</p>");
    ASSERT_TRUE(ProcessEventsUntil([this] { return dialog->LastOutcome().has_value(); }));
    EXPECT_TRUE(WaitUntilReported());
    EXPECT_EQ(dialog->LastOutcome()->trigger, UpdateTrigger::SourceChanged);
    EXPECT_TRUE(dialog->LastOutcome()->Completed()) << dialog->LastOutcome()->reason;
    EXPECT_EQ(ReadFile(server.home() + "/www/index.htm"), "<p>after</p>");
    EXPECT_NE(ReadFile(RunLogPath()).find("trigger=\"source changed\""), std::string::npos);
    // The schedule goes on after the watched run, and so does the watch.
    EXPECT_TRUE(dialog->IsTimerRunning(CMainDialog::kScheduleTimer));
    EXPECT_EQ(dialog->Scheduler()->WatchedSource(CMainDialog::kWindowJob), sourcePath());

    dialog->OnStopSchedule();
    EXPECT_EQ(dialog->Scheduler()->WatchedSource(CMainDialog::kWindowJob), "");
}

}  // namespace
