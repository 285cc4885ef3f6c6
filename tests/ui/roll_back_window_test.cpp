// "Roll back…" on the real main window, offscreen, against a real FTP server: the kept pages
// listed newest first, the one before the live page chosen at first, and the chosen one
// published again through the schedule's queue.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

#include "resources/resource_ids.h"
#include "support/environment_scope.h"
#include "support/event_loop.h"
#include "support/ftp_test_server.h"
#include "support/message_box_recorder.h"
#include "support/temporary_directory.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/main_dialog.h"
#include "ui/roll_back_dialog.h"
#include "workflow/settings_file.h"

namespace {

class RollBackWindowTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        dialog->SetDlgItemText(IDC_SOURCE_FILE, work / "page.html");
        dialog->SetDlgItemText(IDC_TARGET_PATH, work / "out");
        dialog->SetDlgItemText(IDC_FTP_USER, "user");
        dialog->SetDlgItemText(IDC_FTP_PASSWORD, "secret");
        dialog->SetDlgItemText(IDC_FTP_PATH, "www");
        dialog->SetDlgItemText(IDC_FTP_SERVER, server.address());
    }

    /// Publishes `page` as "Update Immediately" does and waits for the outcome.
    void Publish(const std::string& page) {
        WriteFile(work / "page.html", page);
        dialog->OnUpdateImmediately();
        ASSERT_TRUE(ProcessEventsUntil([this] { return !dialog->Scheduler()->Busy(); }));
        ASSERT_EQ(dialog->GetDlgItemText(IDC_GO_UPDATE), "Go Update");
    }

    std::string Remote() const { return server.home() + "/www/page.html"; }
};

TEST_F(RollBackWindowTest, ListsTheKeptPagesAndPublishesTheChosenOne) {
    dialog->RollBackItem()->trigger();
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("No published page"), std::string::npos);
    EXPECT_EQ(dialog->RollBackWindow(), nullptr);

    for (const char* page : {"<p>one</p>", "<p>two</p>", "<p>three</p>"}) {
        Publish(page);
    }
    dialog->RollBackItem()->trigger();
    CRollBackDialog* window = dialog->RollBackWindow();
    ASSERT_NE(window, nullptr);
    QListWidget* list = window->VersionList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_TRUE(list->item(0)->text().startsWith("3  ")) << list->item(0)->text().toStdString();
    EXPECT_TRUE(list->item(0)->text().endsWith("(live)"));
    EXPECT_EQ(window->ChosenVersion(), 2) << "the page before the live one, at first";
    // What publishing the chosen page changes on the live one shows before anything goes up.
    auto* difference = window->findChild<QPlainTextEdit*>("difference");
    ASSERT_NE(difference, nullptr);
    EXPECT_TRUE(difference->toPlainText().contains("- <p>three</p>\n+ <p>two</p>"))
        << difference->toPlainText().toStdString();
    QDir().mkpath(QString(TIDEWELL_BINARY_DIR) + "/screenshots");
    window->grab().save(QString(TIDEWELL_BINARY_DIR) + "/screenshots/roll_back_window.png");

    list->setCurrentRow(2);
    window->RollBackButton()->click();
    ASSERT_TRUE(ProcessEventsUntil([this] { return ReadFile(Remote()) == "<p>one</p>"; }));
    ASSERT_TRUE(ProcessEventsUntil([this] { return !dialog->Scheduler()->Busy(); }));
    EXPECT_EQ(dialog->GetDlgItemText(IDC_GO_UPDATE), "Go Update");
    EXPECT_EQ(ReadFile(work / "page.html"), "<p>three</p>") << "the source is left alone";
    EXPECT_EQ(dialog->RollBackWindow(), nullptr);
}

}  // namespace
