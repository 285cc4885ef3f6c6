// "Roll back…" on the real main window, offscreen, for settings whose source is a folder,
// against a real FTP server: the site's versions listed newest first with their page counts
// and the live one marked, the difference of the chosen version named page by page, and the
// whole chosen version published again through the schedule's queue.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

#include "resources/resource_ids.h"
#include "support/event_loop.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/roll_back_dialog.h"

namespace {

class SiteRollBackListTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        ASSERT_NE(dialog, nullptr);
        std::filesystem::create_directories(work / "site/news");
        dialog->SetDlgItemText(IDC_SOURCE_FILE, work / "site");
        dialog->SetDlgItemText(IDC_TARGET_PATH, work / "out");
        dialog->SetDlgItemText(IDC_FTP_USER, "user");
        dialog->SetDlgItemText(IDC_FTP_PASSWORD, "secret");
        dialog->SetDlgItemText(IDC_FTP_PATH, "www");
        dialog->SetDlgItemText(IDC_FTP_SERVER, server.address());
    }

    /// Writes the site's pages (path below the folder, then bytes), publishes the site as
    /// "Update Immediately" does and waits for the outcome.
    void Publish(const std::vector<std::pair<std::string, std::string>>& pages) {
        for (const auto& [path, text] : pages) {
            WriteFile(work / ("site/" + path), text);
        }
        dialog->OnUpdateImmediately();
        ASSERT_TRUE(ProcessEventsUntil([this] { return !dialog->Scheduler()->Busy(); }));
        ASSERT_EQ(dialog->GetDlgItemText(IDC_GO_UPDATE), "Go Update");
    }

    std::string Remote(const std::string& path) const {
        return ReadFile(server.home() + "/www/" + path);
    }

    static void SaveScreenshot(QWidget* window, const char* name) {
        QDir().mkpath(QString(TIDEWELL_BINARY_DIR) + "/screenshots");
        window->grab().save(QString(TIDEWELL_BINARY_DIR) + "/screenshots/" + name);
    }
};

TEST_F(SiteRollBackListTest, ListsTheSiteVersionsAndRollsBackTheWholeChosenOne) {
    dialog->RollBackItem()->trigger();
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("No version of the site"), std::string::npos)
        << boxes.texts()[0];
    EXPECT_EQ(dialog->RollBackWindow(), nullptr);

    // Version 1: two pages. Version 2: both changed. Version 3: one changed, one added, one as
    // it was (every page goes up, so each counts as changed).
    Publish({{"index.html", "<p>home one</p>"}, {"news/a.html", "<p>news one</p>"}});
    Publish({{"index.html", "<p>home two</p>"}, {"news/a.html", "<p>news two</p>"}});
    Publish({{"index.html", "<p>home three</p>"}, {"news/b.html", "<p>new page</p>"}});
    ASSERT_EQ(Remote("index.html"), "<p>home three</p>");

    dialog->RollBackItem()->trigger();
    CRollBackDialog* window = dialog->RollBackWindow();
    ASSERT_NE(window, nullptr);
    QListWidget* list = window->VersionList();
    ASSERT_EQ(list->count(), 3);
    // Number, time, page count, how many changed, and the live one marked: as --history.
    const struct {
        int row;
        const char* begins;
        const char* ends;
    } lines[] = {{0, "3  ", "3 pages, 3 changed  (live)"},
                 {1, "2  ", "2 pages, 2 changed"},
                 {2, "1  ", "2 pages, 2 changed"}};
    for (const auto& line : lines) {
        const QString text = list->item(line.row)->text();
        EXPECT_TRUE(text.startsWith(line.begins)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(line.ends)) << text.toStdString();
    }
    EXPECT_EQ(window->ChosenVersion(), 2) << "the version before the live one, at first";

    // The difference names each page: published as it was then, the same, or one the version
    // never held, which a roll back leaves alone.
    auto* difference = window->findChild<QPlainTextEdit*>("difference");
    ASSERT_NE(difference, nullptr);
    const struct {
        int row;
        const char* changes;
    } differences[] = {
        {0, "This is the live version: publishing it again changes nothing."},
        {1,
         "What publishing version 2 changes on the live site (version 3):\n"
         "Published as they were then (1):\n  index.html\n"
         "Left as they are (a roll back removes nothing) (1):\n  news/b.html\n"
         "1 page is the same in both.\n"},
        {2,
         "What publishing version 1 changes on the live site (version 3):\n"
         "Published as they were then (2):\n  index.html\n  news/a.html\n"
         "Left as they are (a roll back removes nothing) (1):\n  news/b.html\n"},
    };
    for (const auto& expected : differences) {
        list->setCurrentRow(expected.row);
        EXPECT_EQ(difference->toPlainText().toStdString(), expected.changes);
    }
    SaveScreenshot(window, "site_roll_back_window.png");

    list->setCurrentRow(2);
    window->RollBackButton()->click();
    ASSERT_TRUE(ProcessEventsUntil([this] { return Remote("index.html") == "<p>home one</p>"; }));
    ASSERT_TRUE(ProcessEventsUntil([this] { return !dialog->Scheduler()->Busy(); }));
    EXPECT_EQ(dialog->GetDlgItemText(IDC_GO_UPDATE), "Go Update");
    EXPECT_NE(dialog->CurrentStatusLine().last.find("Completed"), std::string::npos)
        << dialog->CurrentStatusLine().last;
    EXPECT_EQ(Remote("news/a.html"), "<p>news one</p>") << "every page of the version";
    EXPECT_EQ(Remote("news/b.html"), "<p>new page</p>") << "a roll back removes nothing";
    EXPECT_EQ(ReadFile(work / "out/news/a.html"), "<p>news one</p>");
    EXPECT_EQ(ReadFile(work / "site/index.html"), "<p>home three</p>")
        << "the source is left alone";
    EXPECT_EQ(dialog->RollBackWindow(), nullptr);

    // The roll back is the newest version now, and live.
    dialog->RollBackItem()->trigger();
    window = dialog->RollBackWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->VersionList()->count(), 4);
    EXPECT_TRUE(window->VersionList()->item(0)->text().startsWith("4  "));
    EXPECT_TRUE(window->VersionList()->item(0)->text().endsWith("(live)"));
    window->close();
}

TEST_F(SiteRollBackListTest, AVersionPublishedElsewhereIsNotMarkedLiveAndIsRefused) {
    Publish({{"index.html", "<p>one</p>"}});
    Publish({{"index.html", "<p>two</p>"}});
    // The same site now publishes to another remote folder: what this machine knows to be live
    // is not there.
    std::filesystem::create_directory(server.home() + "/elsewhere");
    dialog->SetDlgItemText(IDC_FTP_PATH, "elsewhere");
    dialog->RollBackItem()->trigger();
    CRollBackDialog* window = dialog->RollBackWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->VersionList()->count(), 2);
    EXPECT_FALSE(window->VersionList()->item(0)->text().contains("(live)"));
    window->VersionList()->setCurrentRow(1);
    window->RollBackButton()->click();
    ASSERT_TRUE(ProcessEventsUntil([this] { return !dialog->Scheduler()->Busy(); }));
    // The outcome shows as for a page: the reason on the status line, and nothing uploaded.
    EXPECT_EQ(dialog->GetDlgItemText(IDC_GO_UPDATE), "Error");
    const std::string status = dialog->CurrentStatusLine().last;
    EXPECT_NE(status.find("another server or remote folder"), std::string::npos) << status;
    EXPECT_FALSE(std::filesystem::exists(server.home() + "/elsewhere/index.html"));
    EXPECT_EQ(Remote("index.html"), "<p>two</p>");
}

}  // namespace
