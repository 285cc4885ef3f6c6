// A job whose source is a folder: every page published at its relative path, over one login,
// against a real FTP server and real temporary folders.
#include "workflow/site_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "support/ftp_test_server.h"
#include "support/temporary_directory.h"
#include "workflow/run_once.h"

namespace {

constexpr const char* kUser = "webmaster";
constexpr const char* kPassword = "s3cret-Pass";

/// A small nested site: pages with and without the year, a page in a folder two levels down,
/// a stylesheet that no pattern picks.
class SiteRunTest : public testing::Test {
protected:
    TemporaryDirectory work;
    std::unique_ptr<FtpTestServer> server;

    void StartServer(std::vector<std::string> options = {}) {
        server = std::make_unique<FtpTestServer>(kUser, kPassword, std::move(options));
        ASSERT_TRUE(server->running());
        std::filesystem::create_directory(server->home() + "/www");
    }

    void SetUp() override {
        for (const char* folder : {"site", "site/news", "site/news/2026", "target"}) {
            std::filesystem::create_directory(work / folder);
        }
        WriteFile(work / "site/index.html", "<p>(c) 2025</p>");
        WriteFile(work / "site/about.htm", "<p>About us</p>");
        WriteFile(work / "site/news/one.html", "<p>2025 news</p>");
        WriteFile(work / "site/news/2026/two.html", "<p>2025 again, 2025</p>");
        WriteFile(work / "site/style.css", "p { color: red } /* 2025 */");
    }

    JobSettings Settings() const {
        JobSettings settings;
        settings.sourcePath = work / "site";
        settings.targetDirectory = work / "target";
        settings.ftpUser = kUser;
        settings.ftpPassword = kPassword;
        settings.ftpServer = server->address();
        settings.ftpDirectory = "www";
        settings.replaceEnabled = 1;
        settings.pattern = "2025";
        settings.replacement = "2026";
        settings.replacementMode = "ALL";
        return settings;
    }

    std::string Remote(const std::string& relativePath) const {
        return server->home() + "/www/" + relativePath;
    }

    long Count(const std::string& eventStart) const {
        const std::vector<std::string> events = server->Events();
        return std::count_if(events.begin(), events.end(), [&](const std::string& event) {
            return event.rfind(eventStart, 0) == 0;
        });
    }
};

TEST_F(SiteRunTest, FirstPublishSendsEveryPickedPageToItsRelativePathOverOneLogin) {
    StartServer();
    ASSERT_TRUE(IsSiteSource(Settings()));
    const UpdateOutcome outcome = RunUpdate(Settings(), UpdateTrigger::CommandLine);
    ASSERT_TRUE(outcome.Completed()) << outcome.reason;
    ASSERT_TRUE(outcome.site);
    EXPECT_EQ(outcome.site->published, 4);
    EXPECT_EQ(outcome.site->unchanged, 0);
    EXPECT_EQ(outcome.site->failed, 0);
    EXPECT_EQ(DescribeOutcome(outcome), "Completed, 4 pages published, 0 unchanged");

    const std::pair<const char*, const char*> pages[] = {
        {"index.html", "<p>(c) 2026</p>"},
        {"about.htm", "<p>About us</p>"},
        {"news/one.html", "<p>2026 news</p>"},
        {"news/2026/two.html", "<p>2026 again, 2026</p>"},
    };
    for (const auto& [path, content] : pages) {
        EXPECT_EQ(ReadFile(Remote(path)), content) << path;
        EXPECT_EQ(ReadFile(work / "target/" + path), content) << path;
    }
    // Files not picked are left alone everywhere.
    EXPECT_FALSE(FileExists(Remote("style.css")));
    EXPECT_FALSE(FileExists(work / "target/style.css"));
    EXPECT_EQ(Count("CONNECT"), 1);
    EXPECT_EQ(Count("STOR-END"), 4);
}

TEST_F(SiteRunTest, WithOnlyChangedAnUnchangedSiteSendsNothingAndOneChangedPageGoesAlone) {
    StartServer();
    JobSettings settings = Settings();
    settings.publish.onlyChanged = true;
    ASSERT_TRUE(RunUpdate(settings, UpdateTrigger::CommandLine).Completed());
    ASSERT_EQ(Count("STOR-END"), 4);

    const UpdateOutcome again = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(again.Completed()) << again.reason;
    EXPECT_EQ(again.site->published, 0);
    EXPECT_EQ(again.site->unchanged, 4);
    EXPECT_EQ(Count("STOR-BEGIN"), 4);

    WriteFile(work / "site/news/one.html", "<p>2025 more news</p>");
    const UpdateOutcome changed = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(changed.Completed()) << changed.reason;
    EXPECT_EQ(changed.site->published, 1);
    EXPECT_EQ(changed.site->unchanged, 3);
    EXPECT_EQ(Count("STOR-BEGIN"), 5);
    EXPECT_EQ(ReadFile(Remote("news/one.html")), "<p>2026 more news</p>");

    // A remote page changed behind the job's back (another size) is sent again.
    WriteFile(Remote("about.htm"), "<p>someone else's page</p>");
    const UpdateOutcome repaired = RunUpdate(settings, UpdateTrigger::CommandLine);
    EXPECT_EQ(repaired.site->published, 1);
    EXPECT_EQ(ReadFile(Remote("about.htm")), "<p>About us</p>");
}

/// A page that fails among good ones: how it is made to fail, which page fails and why.
struct PageFailureCase {
    const char* name;
    std::vector<std::string> serverOptions;
    void (*arrange)(const std::string& site, const std::string& remote);
    const char* failedPage;
    const char* reasonPart;
    FailureKind kind;
};

void PrintTo(const PageFailureCase& failureCase, std::ostream* out) {
    *out << failureCase.name;
}

class SitePageFailureTest : public SiteRunTest,
                            public testing::WithParamInterface<PageFailureCase> {};

TEST_P(SitePageFailureTest, TheOtherPagesArePublishedAndTheFailureIsNamed) {
    const PageFailureCase& failureCase = GetParam();
    StartServer(failureCase.serverOptions);
    failureCase.arrange(work / "site", server->home() + "/www");

    const UpdateOutcome outcome = RunUpdate(Settings(), UpdateTrigger::CommandLine);
    EXPECT_FALSE(outcome.Completed());
    EXPECT_EQ(outcome.failure, failureCase.kind);
    ASSERT_TRUE(outcome.site);
    EXPECT_EQ(outcome.site->failed, 1);
    EXPECT_EQ(outcome.site->published, 3);
    EXPECT_NE(outcome.reason.find("1 of 4 pages failed"), std::string::npos) << outcome.reason;
    EXPECT_NE(outcome.reason.find(std::string(failureCase.failedPage) + ": "), std::string::npos)
        << outcome.reason;
    EXPECT_NE(outcome.reason.find(failureCase.reasonPart), std::string::npos) << outcome.reason;
    for (const char* page : {"index.html", "about.htm", "news/one.html", "news/2026/two.html"}) {
        if (std::string(page) != failureCase.failedPage) {
            EXPECT_TRUE(FileExists(Remote(page))) << page;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SitePageFailureTest,
    testing::Values(PageFailureCase{"ServerRefusesTheRename",
                                    {"--refuse-rename-from", "one.html"},
                                    [](const std::string&, const std::string&) {},
                                    "news/one.html",
                                    "550",
                                    FailureKind::Network},
                    PageFailureCase{"RemoteFolderCannotBeMade",
                                    {},
                                    [](const std::string&, const std::string& remote) {
                                        // A file where the folder "news/2026" must go.
                                        std::filesystem::create_directory(remote + "/news");
                                        WriteFile(remote + "/news/2026", "not a folder");
                                    },
                                    "news/2026/two.html",
                                    "2026",
                                    FailureKind::Network},
                    PageFailureCase{"TargetCannotBeWritten",
                                    {},
                                    [](const std::string& site, const std::string&) {
                                        // A folder where the written page must go.
                                        std::filesystem::create_directory(site +
                                                                          "/../target/about.htm");
                                    },
                                    "about.htm",
                                    "about.htm",
                                    FailureKind::File}),
    [](const testing::TestParamInfo<PageFailureCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(SiteRunTest, ALoginRefusedFailsEveryPageWithItsReasonOnce) {
    StartServer();
    // More pages than the reason names: the run log names every one.
    for (int page = 0; page < 12; ++page) {
        WriteFile(work / "site/news/page" + std::to_string(page + 10) + ".html", "<p>news</p>");
    }
    JobSettings settings = Settings();
    settings.ftpPassword = "wrong";
    const UpdateOutcome outcome = RunUpdate(settings, UpdateTrigger::CommandLine);
    EXPECT_EQ(outcome.failure, FailureKind::Network);
    EXPECT_EQ(outcome.site->failed, 16);
    EXPECT_EQ(
        outcome.reason.rfind("16 of 16 pages failed (0 published, 0 unchanged): about.htm: ", 0),
        0u)
        << outcome.reason;
    EXPECT_NE(outcome.reason.find("; and 6 more"), std::string::npos) << outcome.reason;
    EXPECT_EQ(std::count_if(outcome.notes.begin(), outcome.notes.end(),
                            [](const std::string& note) { return note.find(": ") != note.npos; }),
              16);
    EXPECT_EQ(outcome.reason.find("wrong"), std::string::npos) << outcome.reason;
    EXPECT_EQ(Count("CONNECT"), 1);
}

TEST_F(SiteRunTest, RunOnceWithAFolderAsSourcePublishesTheSiteWithItsPatterns) {
    StartServer();
    const std::string settingsPath = work / "Setting.ini";
    std::ofstream(settingsPath) << "[Setting]\nSource=" << (work / "site")
                                << "\nTarget=" << (work / "target") << "\nFTPUSER=" << kUser
                                << "\nFTPS=" << server->address()
                                << "\nFTPDIR=www\nINCLUDE=*.html *.css\nEXCLUDE=news/2026\n";
    const std::string passwordPath = work / "password";
    WriteFile(passwordPath, std::string(kPassword) + "\n");
    ::chmod(passwordPath.c_str(), 0600);

    std::ostringstream result;
    std::ostringstream progress;
    EXPECT_EQ(RunOnce(settingsPath, passwordPath, result, progress), kExitCompleted)
        << progress.str() << result.str();
    EXPECT_EQ(result.str(), "Completed, 3 pages published, 0 unchanged\n");
    EXPECT_EQ(ReadFile(Remote("style.css")), "p { color: red } /* 2025 */");
    EXPECT_TRUE(FileExists(Remote("news/one.html")));
    EXPECT_FALSE(FileExists(Remote("about.htm")));
    EXPECT_FALSE(FileExists(Remote("news/2026/two.html")));
}

}  // namespace
