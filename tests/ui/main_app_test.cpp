#include "ui/main_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "resources/resource_ids.h"
#include "resources/string_table.h"
#include "support/message_box_recorder.h"
#include "support/temporary_directory.h"
#include "ui/main_dialog.h"

namespace {

class MainAppTest : public testing::Test {
protected:
    TemporaryDirectory directory;
    CurrentDirectoryScope inDirectory{directory.path()};
    MessageBoxRecorder boxes;
};

TEST_F(MainAppTest, FailedNetworkStartUpShowsItsMessageAndOpensNoWindow) {
    CMainApp app([] { return false; });
    bool windowOpened = false;
    QTimer::singleShot(0, [&] { windowOpened = QApplication::activeModalWidget() != nullptr; });
    EXPECT_FALSE(app.InitInstance());
    QApplication::processEvents();
    EXPECT_FALSE(windowOpened);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Windows 通信端口初始化失败。");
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
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(shown);
    EXPECT_EQ(app.MainWindow(), nullptr);
    EXPECT_EQ(QApplication::applicationName(), "Tidewell");
    EXPECT_TRUE(boxes.texts().empty());
}

}  // namespace
