// Publishing only what changed, and the history of published pages with its roll back, on real
// files and a real FTP server.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/ftp_test_server.h"
#include "support/temporary_directory.h"
#include "support/vsftpd_account_server.h"
#include "support/vsftpd_test_server.h"
#include "tests/workflow/ftp_job_settings.h"
#include "workflow/page_history.h"
#include "workflow/published_page.h"
#include "workflow/run_log.h"
#include "workflow/update_run.h"

namespace {

constexpr const char* kUser = "webmaster";
constexpr const char* kPassword = "s3cret-Pass";

/// How many uploads reached the server (one STOR each).
unsigned Mode(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 0777) : 0;
}

class PublishHistoryTest : public testing::Test {
protected:
    TemporaryDirectory work;
    FtpTestServer server{kUser, kPassword};

    void SetUp() override {
        ASSERT_TRUE(server.running());
        std::filesystem::create_directory(work / "target");
        std::filesystem::create_directory(server.home() + "/www");
    }

    /// Settings of their own: the history and the published record are named after the
    /// settings file, which lies in this test's folder.
    JobSettings Settings(const FtpTestServer& to) const {
        JobSettings settings =
            FtpJobSettings(work / "index.html", work / "target", to.address(), kUser, kPassword);
        settings.settingsPath = work / "Setting.ini";
        settings.publish.onlyChanged = true;
        return settings;
    }
    JobSettings Settings() const { return Settings(server); }

    UpdateOutcome Publish(const std::string& page, const JobSettings& settings) {
        WriteFile(work / "index.html", page);
        return RunUpdate(settings, UpdateTrigger::Schedule);
    }

    std::string Remote() const { return server.home() + "/www/index.html"; }
};

TEST_F(PublishHistoryTest, AnUnchangedPageIsNotUploadedWhileTheServerStillHoldsIt) {
    const JobSettings settings = Settings();
    ASSERT_TRUE(Publish("<p>one</p>", settings).Completed());
    ASSERT_EQ(server.Uploads(), 1);

    const UpdateOutcome unchanged = Publish("<p>one</p>", settings);
    EXPECT_TRUE(unchanged.Completed()) << unchanged.reason;
    EXPECT_TRUE(unchanged.unchanged);
    EXPECT_EQ(DescribeOutcome(unchanged), "Unchanged");
    EXPECT_EQ(OutcomeWord(unchanged), std::string("Unchanged"));
    EXPECT_NE(DescribeLastUpdate(unchanged).find(": Unchanged"), std::string::npos);
    EXPECT_NE(FormatRunLogLine(unchanged).find(" outcome=Unchanged"), std::string::npos);
    EXPECT_EQ(server.Uploads(), 1) << "no STOR for an unchanged page";

    // Changed behind the job's back: another size on the server.
    WriteFile(Remote(), "edited by hand");
    const UpdateOutcome repaired = Publish("<p>one</p>", settings);
    EXPECT_FALSE(repaired.unchanged);
    EXPECT_EQ(ReadFile(Remote()), "<p>one</p>");
    EXPECT_EQ(server.Uploads(), 2);
    ASSERT_FALSE(repaired.notes.empty());
    EXPECT_NE(repaired.notes.front().find("holds 14 bytes in place of 10"), std::string::npos)
        << repaired.notes.front();

    // Deleted behind its back.
    std::filesystem::remove(Remote());
    EXPECT_FALSE(Publish("<p>one</p>", settings).unchanged);
    EXPECT_EQ(ReadFile(Remote()), "<p>one</p>");

    // A changed page goes up at once.
    EXPECT_FALSE(Publish("<p>two</p>", settings).unchanged);
    EXPECT_EQ(ReadFile(Remote()), "<p>two</p>");
}

TEST_F(PublishHistoryTest, TheSamePageIsUploadedWhereNothingSaysTheServerHoldsIt) {
    FtpTestServer sizeless(kUser, kPassword, {"--no-size"});
    ASSERT_TRUE(sizeless.running());
    std::filesystem::create_directory(sizeless.home() + "/www");
    std::filesystem::create_directory(server.home() + "/other");
    struct Case {
        const char* name;
        JobSettings before;  // publishes the page first
        JobSettings settings;
        const FtpTestServer* server;
    };
    JobSettings off = Settings();
    off.publish.onlyChanged = false;
    JobSettings otherFolder = Settings();
    otherFolder.ftpDirectory = "other";
    const Case cases[] = {
        {"ONLYCHANGED off", Settings(), off, &server},
        {"another folder", Settings(), otherFolder, &server},
        {"a server without SIZE", Settings(sizeless), Settings(sizeless), &sizeless},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Publish("<p>same</p>", c.before).Completed()) << c.name;
        const long before = c.server->Uploads();
        const UpdateOutcome again = Publish("<p>same</p>", c.settings);
        EXPECT_TRUE(again.Completed()) << c.name << ": " << again.reason;
        EXPECT_FALSE(again.unchanged) << c.name;
        EXPECT_EQ(c.server->Uploads(), before + 1) << c.name;
    }
}

// vsftpd, which most hosting runs, answers SIZE for the live page as pyftpdlib does.
TEST(PublishToVsftpdTest, AnUnchangedPageIsNotUploadedAgain) {
    const VsftpdAccountServer ftp;
    TemporaryDirectory work;
    if (!ftp.accountMade()) {
        GTEST_SKIP() << ftp.whyNot();
    }
    const VsftpdTestServer& server = ftp.server();
    ASSERT_TRUE(server.running());
    ASSERT_TRUE(ftp.MakeFolder("site"));
    std::filesystem::create_directory(work / "target");
    WriteFile(work / "index.html", "<p>page</p>");

    JobSettings settings;
    settings.sourcePath = work / "index.html";
    settings.targetDirectory = work / "target";
    settings.ftpUser = ftp.account().name();
    settings.ftpPassword = ftp.account().password();
    settings.ftpServer = server.address();
    settings.ftpDirectory = "site";
    settings.settingsPath = work / "Setting.ini";
    settings.publish.onlyChanged = true;
    ASSERT_TRUE(RunUpdate(settings, UpdateTrigger::Schedule).Completed());
    ASSERT_EQ(server.Uploads(), 1u) << server.Log();
    const UpdateOutcome again = RunUpdate(settings, UpdateTrigger::Schedule);
    EXPECT_TRUE(again.unchanged) << again.reason << (again.notes.empty() ? "" : again.notes[0]);
    EXPECT_EQ(server.Uploads(), 1u) << server.Log();

    WriteFile(ftp.home() + "/site/index.html", "changed by hand");
    const UpdateOutcome repaired = RunUpdate(settings, UpdateTrigger::Schedule);
    EXPECT_FALSE(repaired.unchanged);
    EXPECT_EQ(server.Uploads(), 2u) << server.Log();
    EXPECT_EQ(ReadFile(ftp.home() + "/site/index.html"), "<p>page</p>");
}

TEST_F(PublishHistoryTest, TheHistoryKeepsTheNewestPagesOwnerOnly) {
    JobSettings settings = Settings();
    settings.publish.keep = 2;
    for (const char* page : {"<p>1</p>", "<p>22</p>", "<p>333</p>"}) {
        ASSERT_TRUE(Publish(page, settings).Completed());
    }
    std::vector<HistoryVersion> history = ReadHistory(settings);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].number, 3);
    EXPECT_EQ(history[1].number, 2);
    EXPECT_EQ(ReadFile(history[0].pagePath), "<p>333</p>");
    EXPECT_EQ(history[0].page.size, 10);
    EXPECT_EQ(history[0].page, DigestOfFile(work / "target/index.html"));
    EXPECT_FALSE(std::filesystem::exists(HistoryFolder(settings) + "/1.page"));
    EXPECT_EQ(Mode(HistoryFolder(settings)), 0700u);
    EXPECT_EQ(Mode(history[0].pagePath), 0600u);
    EXPECT_NE(DescribeHistoryVersion(history[0]).find("3  "), std::string::npos);
    EXPECT_NE(DescribeHistoryVersion(history[0]).find("  10 bytes, 0 replacements"),
              std::string::npos)
        << DescribeHistoryVersion(history[0]);

    // The live page uploaded again (changed on the server meanwhile) is still one version.
    WriteFile(Remote(), "x");
    ASSERT_TRUE(Publish("<p>333</p>", settings).Completed());
    EXPECT_EQ(ReadHistory(settings).front().number, 3);

    // KEEP=0 keeps nothing, and lets go of what was kept.
    settings.publish.keep = 0;
    ASSERT_TRUE(Publish("<p>4444</p>", settings).Completed());
    EXPECT_TRUE(ReadHistory(settings).empty());
}

TEST_F(PublishHistoryTest, ARollBackPublishesAKeptPageByteForByte) {
    const JobSettings settings = Settings();
    const std::string pages[] = {"<p>first</p>\r\n", std::string("<p>sec\0nd</p>", 13),
                                 "<p>third</p>"};
    for (const std::string& page : pages) {
        ASSERT_TRUE(Publish(page, settings).Completed());
    }
    const UpdateOutcome second = RunRollback(settings, 2);
    ASSERT_TRUE(second.Completed()) << second.reason;
    EXPECT_EQ(second.trigger, UpdateTrigger::Rollback);
    EXPECT_EQ(ReadFile(Remote()), pages[1]);
    EXPECT_EQ(second.bytes, pages[1].size());
    EXPECT_NE(second.notes.front().find("Rolled back to version 2"), std::string::npos);

    // The page rolled back to is now the live one, and the history says so; the source is
    // left as it was.
    std::vector<HistoryVersion> history = ReadHistory(settings);
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(ReadFile(history[0].pagePath), pages[1]);
    EXPECT_EQ(ReadFile(work / "index.html"), pages[2]);

    // Without a number: the newest page that differs from the live one.
    ASSERT_TRUE(RunRollback(settings, 0).Completed());
    EXPECT_EQ(ReadFile(Remote()), pages[2]);

    // What an update publishes next is judged against the page rolled back to.
    const UpdateOutcome update = RunUpdate(settings, UpdateTrigger::Schedule);
    EXPECT_TRUE(update.unchanged);
}

TEST_F(PublishHistoryTest, ARollBackWithoutThePageItNamesFailsAndUploadsNothing) {
    JobSettings settings = Settings();
    const UpdateOutcome empty = RunRollback(settings, 0);
    EXPECT_EQ(empty.failure, FailureKind::File);
    EXPECT_NE(empty.reason.find("no published page has been kept yet"), std::string::npos)
        << empty.reason;

    ASSERT_TRUE(Publish("<p>only</p>", settings).Completed());
    const UpdateOutcome onlyLive = RunRollback(settings, 0);
    EXPECT_NE(onlyLive.reason.find("no page other than the live one"), std::string::npos)
        << onlyLive.reason;
    const UpdateOutcome missing = RunRollback(settings, 9);
    EXPECT_NE(missing.reason.find("there is no version 9"), std::string::npos) << missing.reason;
    EXPECT_NE(missing.reason.find(HistoryFolder(settings)), std::string::npos) << missing.reason;
    EXPECT_EQ(server.Uploads(), 1);
}

}  // namespace
