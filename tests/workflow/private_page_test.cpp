// What is uploaded, checked and kept is the run's own copy of the page: a target folder that
// others may write can change the target file at any moment without changing any of that.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>

#include "support/ftp_test_server.h"
#include "support/temporary_directory.h"
#include "tests/workflow/ftp_job_settings.h"
#include "transfer/sha256_text.h"
#include "workflow/page_history.h"
#include "workflow/published_page.h"
#include "workflow/update_run.h"

namespace {

constexpr const char* kUser = "webmaster";
constexpr const char* kPassword = "s3cret-Pass";
constexpr const char* kPage = "<p>the real page</p>";
constexpr const char* kForged = "<script>evil()</scr>";  // as long as kPage

PageDigest DigestOf(const std::string& text) {
    return {Sha256Hex(text.data(), text.size()), static_cast<long long>(text.size())};
}

class PrivatePageTest : public testing::Test {
protected:
    TemporaryDirectory work;
    FtpTestServer server{kUser, kPassword};

    void SetUp() override {
        ASSERT_TRUE(server.running());
        std::filesystem::create_directory(work / "target");
        // A team's folder: everyone may write it.
        ASSERT_EQ(::chmod((work / "target").c_str(), 0777), 0);
        std::filesystem::create_directory(server.home() + "/www");
    }

    JobSettings Settings() const {
        JobSettings settings = FtpJobSettings(work / "index.html", work / "target",
                                              server.address(), kUser, kPassword);
        settings.settingsPath = work / "Setting.ini";
        settings.publish.onlyChanged = true;
        settings.publish.keep = 5;
        return settings;
    }

    std::string Target() const { return work / "target/index.html"; }
    std::string Remote() const { return server.home() + "/www/index.html"; }
};

TEST_F(PrivatePageTest, ATargetChangedDuringTheRunChangesNothingUploadedKeptOrRemembered) {
    ASSERT_EQ(std::string(kPage).size(), std::string(kForged).size());
    struct Case {
        const char* name;
        std::function<void(const std::string& target, const std::string& work)> tamper;
    };
    const Case cases[] = {
        {"overwritten in place, same size",
         [](const std::string& target, const std::string&) {
             ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
             FILE* file = std::fopen(target.c_str(), "r+");
             ASSERT_NE(file, nullptr);
             std::fputs(kForged, file);
             std::fclose(file);
         }},
        {"another file renamed over it",
         [](const std::string& target, const std::string& work) {
             WriteFile(work + "/forged", kForged);
             std::filesystem::rename(work + "/forged", target);
         }},
        {"a link put in its place",
         [](const std::string& target, const std::string& work) {
             WriteFile(work + "/forged", kForged);
             std::filesystem::remove(target);
             std::filesystem::create_symlink(work + "/forged", target);
         }},
    };
    for (const Case& c : cases) {
        const JobSettings settings = Settings();
        WriteFile(settings.sourcePath, kPage);
        std::filesystem::remove(Remote());
        // The target changes once it is written, while the page is uploaded, and stays changed
        // for the rest of the run and the next one.
        const UpdateOutcome run =
            RunUpdate(settings, UpdateTrigger::Schedule, [&](UpdateStage stage) {
                if (stage == UpdateStage::Uploading) {
                    c.tamper(Target(), work.path());
                }
            });
        ASSERT_TRUE(run.Completed()) << c.name << ": " << run.reason;
        EXPECT_EQ(ReadFile(Remote()), kPage) << c.name;
        const std::vector<HistoryVersion> history = ReadHistory(settings);
        ASSERT_FALSE(history.empty()) << c.name;
        EXPECT_EQ(ReadFile(history.front().pagePath), kPage) << c.name;
        EXPECT_EQ(history.front().page, DigestOf(kPage)) << c.name;
        EXPECT_EQ(LastPublishedPage(settings), DigestOf(kPage)) << c.name;

        // The source changes to what the target now holds: that is a new page, uploaded.
        WriteFile(settings.sourcePath, kForged);
        const UpdateOutcome next = RunUpdate(settings, UpdateTrigger::Schedule);
        EXPECT_FALSE(next.unchanged) << c.name;
        EXPECT_EQ(ReadFile(Remote()), kForged) << c.name;
        std::filesystem::remove_all(HistoryFolder(settings));
        std::filesystem::remove(Target());
    }
    // Each run's private copy is gone with it.
    const std::string pages = std::string(std::getenv("XDG_STATE_HOME")) + "/tidewell/pages";
    EXPECT_TRUE(std::filesystem::is_empty(pages));
}

TEST_F(PrivatePageTest, ANewTargetNeverTakesTheBitsOfAnotherUsersFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a file to another user needs root";
    }
    // A co-editor's world-writable file where the target goes.
    WriteFile(Target(), "his page");
    ASSERT_EQ(::chmod(Target().c_str(), 0666), 0);
    ASSERT_EQ(::chown(Target().c_str(), 65534, 65534), 0);
    const JobSettings settings = Settings();
    WriteFile(settings.sourcePath, kPage);
    const mode_t mask = ::umask(022);
    const UpdateOutcome run = RunUpdate(settings, UpdateTrigger::Schedule);
    ::umask(mask);
    ASSERT_TRUE(run.Completed()) << run.reason;
    struct stat status {};
    ASSERT_EQ(::lstat(Target().c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    EXPECT_EQ(ReadFile(Target()), kPage);
}

TEST_F(PrivatePageTest, ARollBackRefusesAKeptPageThatNoLongerHasItsDigest) {
    const JobSettings settings = Settings();
    WriteFile(settings.sourcePath, kPage);
    ASSERT_TRUE(RunUpdate(settings, UpdateTrigger::Schedule).Completed());
    WriteFile(settings.sourcePath, "<p>the newer page</p>");
    ASSERT_TRUE(RunUpdate(settings, UpdateTrigger::Schedule).Completed());
    const long uploads = server.Uploads();

    const std::vector<HistoryVersion> history = ReadHistory(settings);
    ASSERT_EQ(history.size(), 2u);
    WriteFile(history.back().pagePath, kForged);  // same size: only the digest tells
    const UpdateOutcome refused = RunRollback(settings, history.back().number);
    EXPECT_EQ(refused.failure, FailureKind::File);
    EXPECT_NE(refused.reason.find("no longer has the SHA-256"), std::string::npos)
        << refused.reason;
    EXPECT_EQ(server.Uploads(), uploads);
    EXPECT_EQ(ReadFile(Remote()), "<p>the newer page</p>");
    EXPECT_EQ(ReadFile(Target()), "<p>the newer page</p>");
}

TEST_F(PrivatePageTest, ARunRemovesThePrivateCopiesOfRunsKilledLongAgo) {
    const std::string pages = std::string(std::getenv("XDG_STATE_HOME")) + "/tidewell/pages";
    // A run of one page, and a run of a folder of pages (which sweeps once, before its first).
    for (const bool site : {false, true}) {
        SCOPED_TRACE(site ? "a folder of pages" : "one page");
        std::filesystem::create_directories(pages + "/run.killed");
        std::filesystem::create_directories(pages + "/run.going");
        WriteFile(pages + "/run.killed/index.html", "left behind");
        WriteFile(pages + "/run.going/index.html", "another process's");
        const std::time_t twoDaysAgo = std::time(nullptr) - 2 * 24 * 60 * 60;
        const timeval old[2] = {{twoDaysAgo, 0}, {twoDaysAgo, 0}};
        ASSERT_EQ(::utimes((pages + "/run.killed").c_str(), old), 0);

        JobSettings settings = Settings();
        if (site) {
            std::filesystem::create_directories(work / "site/news");
            WriteFile(work / "site/index.html", kPage);
            WriteFile(work / "site/news/one.html", kPage);
            settings.sourcePath = work / "site";
        } else {
            WriteFile(settings.sourcePath, kPage);
        }
        const UpdateOutcome outcome = RunUpdate(settings, UpdateTrigger::Schedule);
        ASSERT_TRUE(outcome.Completed()) << outcome.reason;
        EXPECT_FALSE(std::filesystem::exists(pages + "/run.killed"));
        EXPECT_EQ(ReadFile(pages + "/run.going/index.html"), "another process's");
        std::filesystem::remove_all(pages + "/run.going");
        // Every page's own private copy went with its page.
        EXPECT_TRUE(std::filesystem::is_empty(pages));
    }
}

}  // namespace
