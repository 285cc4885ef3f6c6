// A user's whole road through the window, with mouse and keyboard only: choose the source file
// and the target folder with the Browse buttons, type the FTP account, press "Update
// Immediately" and read the outcome on the "Go Update" button, against a real FTP server.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "resources/resource_ids.h"
#include "support/button_lookup.h"
#include "support/environment_scope.h"
#include "support/event_loop.h"
#include "support/ftp_test_server.h"
#include "support/message_box_recorder.h"
#include "support/temporary_directory.h"
#include "ui/folder_dialog.h"
#include "ui/main_dialog.h"

namespace {

constexpr const char* kUser = "webmaster";
constexpr const char* kPassword = "tide-secret";
constexpr const char* kPage = "<html><body>Tidewell</body></html>\n";

class UserSessionTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        std::filesystem::create_directory(server.home() + "/public_html");
        std::filesystem::create_directory(work.path() + "/site");
        std::filesystem::create_directory(work.path() + "/out");
        WriteFile(work / "site/index.htm", kPage);
        window = std::make_unique<CMainDialog>();
        window->InitDialog();
        window->show();
    }

    void ClickButton(int id) { QTest::mouseClick(window->GetDlgItem(id), Qt::LeftButton); }

    /// Clicks Browse for the source, opens `folder` in the file dialog, types `name` and presses
    /// Enter.
    void ChooseSourceFile(const std::string& folder, const std::string& name) {
        QTimer::singleShot(0, [&] {
            auto* chooser = window->findChild<QFileDialog*>();
            ASSERT_NE(chooser, nullptr);
            chooser->setDirectory(QString::fromStdString(folder));
            auto* nameField = chooser->findChild<QLineEdit*>("fileNameEdit");
            QTest::keyClicks(nameField, QString::fromStdString(name));
            QTest::keyClick(nameField, Qt::Key_Return);
            if (chooser->isVisible()) {
                ADD_FAILURE() << "the file dialog did not take " << name;
                chooser->close();
            }
        });
        ClickButton(IDC_BROWSE_SOURCE);
    }

    /// Clicks Browse for the target, opens `folder` and presses "Select".
    void ChooseTargetFolder(const std::string& folder) {
        QTimer::singleShot(0, [&] {
            auto* chooser = window->findChild<CFolderDialog*>();
            ASSERT_NE(chooser, nullptr);
            chooser->setDirectory(QString::fromStdString(folder));
            QPushButton* select = ButtonWithText(*chooser, "Select");
            ASSERT_NE(select, nullptr);
            QTest::mouseClick(select, Qt::LeftButton);
        });
        ClickButton(IDC_BROWSE_TARGET);
    }

    void TypeInto(int id, const std::string& text) {
        QWidget* field = window->GetDlgItem(id);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, QString::fromStdString(text));
    }

    /// Fills the window as a user would, with `password` as the FTP password.
    void FillWindow(const std::string& password) {
        ChooseSourceFile(work / "site", "index.htm");
        ChooseTargetFolder(work / "out");
        TypeInto(IDC_FTP_USER, kUser);
        TypeInto(IDC_FTP_PASSWORD, password);
        TypeInto(IDC_FTP_SERVER, server.address());
        TypeInto(IDC_FTP_PATH, "public_html");
    }

    /// Presses "Update Immediately" and waits until the outcome shows on "Go Update".
    std::string UpdateImmediately() {
        ClickButton(IDC_UPDATE_IMMEDIATELY);
        EXPECT_FALSE(window->IsDlgItemEnabled(IDC_UPDATE_IMMEDIATELY));
        EXPECT_TRUE(ProcessEventsUntil([&] { return window->IsDlgItemEnabled(IDC_GO_UPDATE); }));
        return window->GetDlgItemText(IDC_GO_UPDATE);
    }

    TemporaryDirectory work;
    CurrentDirectoryScope inWork{work.path()};
    // The user's ~/.netrc is the work folder's, never the developer's own.
    EnvironmentVariableScope home{"HOME", work.path().c_str()};
    FtpTestServer server{kUser, kPassword};
    MessageBoxRecorder boxes;
    std::unique_ptr<CMainDialog> window;
};

TEST_F(UserSessionTest, ImmediateUpdateReachesTheServerAndTheButtonReadsGoUpdate) {
    FillWindow(kPassword);
    EXPECT_EQ(window->GetDlgItemText(IDC_SOURCE_FILE), work / "site/index.htm");
    EXPECT_EQ(window->GetDlgItemText(IDC_TARGET_PATH), work / "out");

    EXPECT_EQ(UpdateImmediately(), "Go Update");
    EXPECT_EQ(ReadFile(work / "out/index.htm"), kPage);
    EXPECT_EQ(ReadFile(server.home() + "/public_html/index.htm"), kPage);
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(UserSessionTest, WrongPasswordReadsError) {
    FillWindow("not the password");
    EXPECT_EQ(UpdateImmediately(), "Error");
    EXPECT_FALSE(FileExists(server.home() + "/public_html/index.htm"));
    EXPECT_TRUE(window->IsDlgItemEnabled(IDC_UPDATE_IMMEDIATELY));
    EXPECT_TRUE(boxes.texts().empty());
}

// With the password field left empty, the password comes from the ~/.netrc entry for the
// server; without such an entry the window still asks for it.
TEST_F(UserSessionTest, EmptyPasswordFieldTakesThePasswordFromNetrc) {
    FillWindow("");
    ClickButton(IDC_UPDATE_IMMEDIATELY);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"FTP Password is Empty!"});
    EXPECT_FALSE(FileExists(server.home() + "/public_html/index.htm"));

    WriteFile(work / ".netrc",
              std::string("machine 127.0.0.1 login ") + kUser + " password " + kPassword + "\n");
    ::chmod((work / ".netrc").c_str(), 0600);
    EXPECT_EQ(UpdateImmediately(), "Go Update");
    EXPECT_EQ(ReadFile(server.home() + "/public_html/index.htm"), kPage);
    EXPECT_EQ(boxes.texts().size(), 1u);
}

}  // namespace
