/*
 * Tests CMainApp's start-up from outside. Each test sets a zero-delay timer that inspects or
 * closes the main window once InitInstance's modal loop runs, then checks the return value, the
 * recorded message boxes and the app's state. Every test runs in a fresh temporary current
 * directory, with message boxes recorded instead of shown.
 */
#include "ui/main_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "resources/resource_ids.h"
#include "resources/string_table.h"
#include "support/message_box_recorder.h"
#include "support/temporary_directory.h"
#include "ui/main_dialog.h"
#include "workflow/settings_file.h"

namespace {

class MainAppTest : public testing::Test {
protected:
    TemporaryDirectory directory;
    CurrentDirectoryScope inDirectory{directory.path()};
    MessageBoxRecorder boxes;
};

TEST_F(MainAppTest, FailedNetworkStartUpShowsItsMessageAndOpensNoWindow) {
    // The constructor's callable stands for the network start-up; when it returns false,
    // InitInstance stops before any window appears.
    CMainApp app([] { return false; });
    bool windowOpened = false;
    // The timer fires in the next event loop that runs, so any modal window InitInstance opened
    // would be active by then.
    QTimer::singleShot(0, [&] { windowOpened = QApplication::activeModalWidget() != nullptr; });
    EXPECT_FALSE(app.InitInstance());
    QApplication::processEvents();
    EXPECT_FALSE(windowOpened);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Windows sockets initialization failed.");
    EXPECT_EQ(boxes.texts()[0], LoadResourceString(IDS_SOCKETS_INIT_FAILED));
}

TEST_F(MainAppTest, RunsTheMainWindowUntilItIsClosed) {
    CMainApp app;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        CMainDialog* window = app.MainWindow();
        ASSERT_NE(window, nullptr);
        shown = window->isVisible() && window->windowTitle() == "Tidewell" &&
                QApplication::activeModalWidget() == window;
        window->close();
    });
    // InitInstance returns false even after a normal run, which the timer ends by closing the
    // window.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(shown);
    // Once the modal loop ends, the app no longer holds the window.
    EXPECT_EQ(app.MainWindow(), nullptr);
    EXPECT_EQ(QApplication::applicationName(), "Tidewell");
    EXPECT_TRUE(boxes.texts().empty());
}

}  // namespace

namespace {

TEST_F(MainAppTest, StartOptionsFillTheWindowFromTheSettingsFileAndStartTheSchedule) {
    const std::string settings = directory / "site.ini";
    // A folder name far longer than 79 characters comes back whole.
    const std::string folder = "www/" + std::string(296, 'd');
    WriteFile(settings,
              "[Setting]\r\nSource=/web/index.htm\r\nTarget=/out\r\nHOUR=04\r\nMINUTE=30\r\n"
              "SECOND=00\r\nFTPUSER=web\r\nFTPS=127.0.0.1:9\r\nFTPDIR=" +
                  folder + "\r\nREPLACE=1\r\nMODE=Hours\r\nREPLACETIME=ALL\r\n");
    SetSettingsFile(settings);
    CMainApp app;
    // Both start options are on, so the window should take its fields from the settings file and
    // try to start the schedule.
    app.SetStartOptions(true, true);
    std::string source;
    std::string shownFolder;
    bool running = false;
    int mode = 0;
    QTimer::singleShot(0, [&] {
        CMainDialog* window = app.MainWindow();
        ASSERT_NE(window, nullptr);
        source = window->GetDlgItemText(IDC_SOURCE_FILE);
        shownFolder = window->GetDlgItemText(IDC_FTP_PATH);
        // The schedule counts as running only if the timer is active and Go Update reads Timing.
        running = window->IsTimerRunning(CMainDialog::kScheduleTimer) &&
                  window->GetDlgItemText(IDC_GO_UPDATE) == "Timing";
        mode = window->GetCheckedRadioButton(IDC_DAILY, IDC_HOURS);
        window->close();
    });
    app.InitInstance();
    // This is reset right after the run so later tests don't read this file.
    SetSettingsFile("");
    EXPECT_EQ(source, "/web/index.htm");
    EXPECT_EQ(shownFolder, folder);
    EXPECT_EQ(mode, IDC_HOURS);
    // The password is never stored: without one the settings check stops the start.
    EXPECT_FALSE(running);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"FTP Password is Empty!"});
}

}  // namespace
