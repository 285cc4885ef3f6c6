// A site published over several logins side by side, its remote folders judged before any
// upload goes through them, and a folder whose listing is too long: against real FTP and SFTP
// servers on 127.0.0.1 and real temporary folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/environment_scope.h"
#include "support/ftp_test_server.h"
#include "support/listing_limits_scope.h"
#include "support/sftp_test_server.h"
#include "support/temporary_directory.h"
#include "support/test_account.h"
#include "support/vsftpd_test_server.h"
#include "tests/workflow/ftp_job_settings.h"
#include "transfer/remote_listing.h"
#include "workflow/run_once.h"
#include "workflow/site_run.h"

namespace {

constexpr const char* kUser = "webmaster";
constexpr const char* kPassword = "s3cret-Pass";

/// A site of `kFolders` folders (one of them two levels down) of `kPagesPerFolder` pages each,
/// plus two pages at the top: enough pages that further logins join.
class SiteConnectionsTest : public testing::Test {
protected:
    static constexpr int kFolders = 6;
    static constexpr int kPagesPerFolder = 12;

    TemporaryDirectory work;
    std::unique_ptr<FtpTestServer> server;

    void StartServer(std::vector<std::string> options = {}) {
        options.push_back("--log-commands");
        // This server stalls when several active-mode transfers start at once; refusing PORT
        // turns each login passive, as the client does with such servers (vsftpd below takes
        // several logins in active mode).
        options.insert(options.end(), {"--active", "refuse"});
        server = std::make_unique<FtpTestServer>(kUser, kPassword, std::move(options));
        ASSERT_TRUE(server->running());
        std::filesystem::create_directory(server->home() + "/www");
    }

    void SetUp() override {
        std::filesystem::create_directories(work / "target");
        for (const std::string& page : Pages()) {
            std::filesystem::create_directories(
                std::filesystem::path(work / ("site/" + page)).parent_path());
            WriteFile(work / ("site/" + page), "<p>" + page + " (c) 2025</p>");
        }
    }

    /// Every page's path below the site's folder.
    static std::vector<std::string> Pages() {
        std::vector<std::string> pages = {"index.html", "about.html"};
        for (int folder = 0; folder < kFolders; ++folder) {
            const std::string name =
                folder == kFolders - 1 ? "f0/deep" : "f" + std::to_string(folder);
            for (int page = 0; page < kPagesPerFolder; ++page) {
                pages.push_back(name + "/p" + std::to_string(page) + ".html");
            }
        }
        return pages;
    }

    JobSettings Settings(int connections, const std::string& serverAddress = "") const {
        JobSettings settings =
            SiteJobSettings(work.path(), serverAddress.empty() ? server->address() : serverAddress,
                            kUser, kPassword);
        settings.publish.onlyChanged = true;
        settings.publish.connections = connections;
        return settings;
    }

    std::string Remote(const std::string& relativePath) const {
        return server->home() + "/www/" + relativePath;
    }

    /// How often each event was logged after the first `from` events.
    std::map<std::string, int> EventsSince(std::size_t from) const {
        std::map<std::string, int> counted;
        const std::vector<std::string> events = server->Events();
        for (std::size_t index = from; index < events.size(); ++index) {
            ++counted[events[index]];
        }
        return counted;
    }

    void ExpectEveryPageServed(const std::string& home) const {
        for (const std::string& page : Pages()) {
            EXPECT_EQ(ReadFile(home + "/www/" + page), "<p>" + page + " (c) 2026</p>") << page;
        }
    }
};

TEST_F(SiteConnectionsTest, SeveralLoginsPublishEveryPageOnceAndAnUnchangedSiteCostsOneLogin) {
    StartServer();
    const JobSettings settings = Settings(4);
    const std::size_t pages = Pages().size();
    const UpdateOutcome first = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(first.Completed()) << first.reason;
    EXPECT_EQ(first.site->published, static_cast<int>(pages));
    ExpectEveryPageServed(server->home());
    std::map<std::string, int> sent = EventsSince(0);
    EXPECT_EQ(sent["COMMAND STOR"], static_cast<int>(pages));
    EXPECT_GT(sent["CONNECT"], 1) << "the pages went over one login";
    EXPECT_LE(sent["CONNECT"], 4);
    EXPECT_EQ(first.replacements, static_cast<int>(pages));

    // Unchanged: one login, one listing per remote folder (www, five folders and f0/deep).
    std::size_t before = server->Events().size();
    const UpdateOutcome again = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(again.Completed()) << again.reason;
    EXPECT_EQ(again.site->unchanged, static_cast<int>(pages));
    sent = EventsSince(before);
    EXPECT_EQ(sent["CONNECT"], 1);
    EXPECT_EQ(sent["COMMAND LIST"], kFolders + 1);
    for (const char* command : {"COMMAND STOR", "COMMAND SIZE", "COMMAND MKD"}) {
        EXPECT_EQ(sent[command], 0) << command;
    }

    // A few changed pages spread over the folders: each goes up once, whichever login sends
    // it, and each folder is still listed once over all the logins.
    const std::vector<std::string> changed = {"index.html", "f1/p3.html", "f1/p4.html",
                                              "f4/p0.html", "f0/deep/p11.html"};
    for (const std::string& page : changed) {
        WriteFile(work / ("site/" + page), "<p>" + page + " (c) 2025, again</p>");
    }
    before = server->Events().size();
    const UpdateOutcome some = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(some.Completed()) << some.reason;
    EXPECT_EQ(some.site->published, static_cast<int>(changed.size()));
    EXPECT_EQ(some.site->unchanged, static_cast<int>(pages - changed.size()));
    sent = EventsSince(before);
    EXPECT_EQ(sent["COMMAND STOR"], static_cast<int>(changed.size()));
    EXPECT_EQ(sent["COMMAND LIST"], kFolders + 1);
    for (const std::string& page : changed) {
        EXPECT_EQ(ReadFile(Remote(page)), "<p>" + page + " (c) 2026, again</p>") << page;
    }
}

TEST_F(SiteConnectionsTest, OnVsftpdSeveralLoginsInActiveModeSendEachPageOnce) {
    TemporaryDirectory home;
    TestAccount account{home.path()};
    if (!account.ok()) {
        GTEST_SKIP() << "vsftpd logs in system accounts only: " << account.whyNot();
    }
    VsftpdTestServer::Options options;
    options.account = &account;
    options.home = home.path();
    VsftpdTestServer vsftpd(options);
    ASSERT_TRUE(vsftpd.running());
    std::filesystem::create_directory(home / "www");
    ASSERT_EQ(::chown((home / "www").c_str(), account.uid(), static_cast<gid_t>(-1)), 0);
    const auto uploads = [&vsftpd] {
        const std::string log = vsftpd.Log();
        long count = 0;
        for (std::size_t at = log.find("OK UPLOAD"); at != std::string::npos;
             at = log.find("OK UPLOAD", at + 1)) {
            ++count;
        }
        return count;
    };
    JobSettings settings = Settings(8, "ftp://" + vsftpd.address());
    settings.ftpUser = account.name();
    settings.ftpPassword = account.password();
    const UpdateOutcome first = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(first.Completed()) << first.reason;
    EXPECT_EQ(uploads(), static_cast<long>(Pages().size()));
    ExpectEveryPageServed(home.path());
    WriteFile(work / "site/f2/p2.html", "<p>f2/p2.html (c) 2025</p>\n");
    const UpdateOutcome again = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(again.Completed()) << again.reason;
    EXPECT_EQ(again.site->published, 1);
    EXPECT_EQ(uploads(), static_cast<long>(Pages().size()) + 1);
}

TEST_F(SiteConnectionsTest, FailedPagesAreNamedInTheSameOrderWhateverTheNumberOfLogins) {
    // Targets that cannot be written, in several folders: folders where the pages must go.
    const std::vector<std::string> failing = {"about.html", "f2/p7.html", "f0/deep/p1.html",
                                              "f3/p0.html"};
    std::vector<UpdateOutcome> outcomes;
    for (const int connections : {1, 8}) {
        SCOPED_TRACE(connections);
        StartServer();
        std::filesystem::remove_all(work / "target");
        for (const std::string& page : failing) {
            std::filesystem::create_directories(work / ("target/" + page));
        }
        std::filesystem::remove(work / "Setting.ini");
        outcomes.push_back(RunUpdate(Settings(connections), UpdateTrigger::CommandLine));
        const UpdateOutcome& outcome = outcomes.back();
        EXPECT_FALSE(outcome.Completed());
        EXPECT_EQ(outcome.failure, FailureKind::File);
        EXPECT_EQ(outcome.site->failed, static_cast<int>(failing.size()));
        EXPECT_EQ(outcome.site->published, static_cast<int>(Pages().size() - failing.size()));
        for (const std::string& page : Pages()) {
            const bool failed = std::find(failing.begin(), failing.end(), page) != failing.end();
            EXPECT_EQ(std::filesystem::exists(Remote(page)), !failed) << page;
        }
    }
    // The pages of the top folder first, then each folder's in the order of its path.
    EXPECT_EQ(outcomes[0].reason.rfind("4 of 74 pages failed (70 published, 0 unchanged): "
                                       "about.html: ",
                                       0),
              0u)
        << outcomes[0].reason;
    const std::size_t deep = outcomes[0].reason.find("; f0/deep/p1.html: ");
    const std::size_t second = outcomes[0].reason.find("; f2/p7.html: ");
    const std::size_t third = outcomes[0].reason.find("; f3/p0.html: ");
    EXPECT_TRUE(deep < second && second < third && third != std::string::npos)
        << outcomes[0].reason;
    EXPECT_EQ(outcomes[1].reason, outcomes[0].reason);
    // Each login says once that it went passive; everything else reads the same.
    for (UpdateOutcome& outcome : outcomes) {
        std::erase_if(outcome.notes, [](const std::string& note) {
            return note.rfind("Active mode failed", 0) == 0;
        });
    }
    EXPECT_EQ(outcomes[1].notes, outcomes[0].notes);
}

TEST_F(SiteConnectionsTest, ALoginTheServerRefusesHandsItsPagesToTheOpenOnes) {
    // The server takes two connections from one address; the job asks for eight.
    StartServer({"--max-logins-per-address", "2"});
    const UpdateOutcome outcome = RunUpdate(Settings(8), UpdateTrigger::CommandLine);
    ASSERT_TRUE(outcome.Completed()) << outcome.reason;
    EXPECT_EQ(outcome.site->published, static_cast<int>(Pages().size()));
    EXPECT_EQ(outcome.site->failed, 0);
    ExpectEveryPageServed(server->home());
    EXPECT_EQ(EventsSince(0)["COMMAND STOR"], static_cast<int>(Pages().size()));
}

TEST_F(SiteConnectionsTest, AWrongPasswordIsTriedOnceWhateverTheNumberOfLogins) {
    StartServer();
    JobSettings settings = Settings(16);
    settings.ftpPassword = "wrong";
    const UpdateOutcome outcome = RunUpdate(settings, UpdateTrigger::CommandLine);
    EXPECT_EQ(outcome.failure, FailureKind::Network);
    EXPECT_EQ(outcome.site->failed, static_cast<int>(Pages().size()));
    const std::map<std::string, int> sent = EventsSince(0);
    EXPECT_EQ(sent.at("CONNECT"), 1);
    EXPECT_EQ(sent.at("COMMAND PASS"), 1);
}

/// A remote folder replaced by a link to elsewhere on the server, over FTP and SFTP.
class SiteRemoteLinkTest : public SiteConnectionsTest {
protected:
    /// Replaces the remote folder `f1` below `www` of `home` with a link to a folder beside
    /// `www`, and `f2` with a file; returns the folder the link leads to.
    static std::string PlantLinks(const std::string& home) {
        const std::string elsewhere = home + "/elsewhere";
        std::filesystem::create_directories(elsewhere + "/deep");
        std::filesystem::create_directories(home + "/www");
        std::filesystem::remove_all(home + "/www/f1");
        std::filesystem::create_directory_symlink("../elsewhere", home + "/www/f1");
        std::filesystem::remove_all(home + "/www/f2");
        WriteFile(home + "/www/f2", "a file where a folder was");
        // Below a folder that is there, a link too.
        std::filesystem::create_directories(home + "/www/f0");
        std::filesystem::remove_all(home + "/www/f0/deep");
        std::filesystem::create_directory_symlink("../../elsewhere/deep", home + "/www/f0/deep");
        return elsewhere;
    }

    static void ExpectNothingThroughTheLinks(const UpdateOutcome& outcome, const std::string& home,
                                             const std::string& elsewhere) {
        EXPECT_FALSE(outcome.Completed());
        EXPECT_EQ(outcome.site->failed, 3 * kPagesPerFolder);
        EXPECT_EQ(outcome.site->published + outcome.site->unchanged,
                  static_cast<int>(Pages().size()) - 3 * kPagesPerFolder);
        EXPECT_NE(outcome.reason.find("f0/deep/p0.html: \"www/f0/deep\" is a link on the server; "
                                      "pages are not uploaded through it"),
                  std::string::npos)
            << outcome.reason;
        const auto named = [&](const std::string& text) {
            return std::count_if(
                outcome.notes.begin(), outcome.notes.end(),
                [&](const std::string& note) { return note.find(text) != std::string::npos; });
        };
        EXPECT_EQ(named("\"www/f1\" is a link on the server; pages are not uploaded through it"),
                  kPagesPerFolder);
        EXPECT_EQ(named("\"www/f2\" on the server is not a folder"), kPagesPerFolder);
        // Nothing went through a link, and the file stayed what it was.
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere + "/deep"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere),
                                std::filesystem::directory_iterator()),
                  1);
        EXPECT_EQ(ReadFile(home + "/www/f2"), "a file where a folder was");
        EXPECT_EQ(ReadFile(home + "/www/f3/p5.html"), "<p>f3/p5.html (c) 2026</p>");
        EXPECT_EQ(ReadFile(home + "/www/index.html"), "<p>index.html (c) 2026</p>");
    }
};

TEST_F(SiteRemoteLinkTest, OverFtpNoPageIsUploadedThroughALinkOrIntoAFile) {
    StartServer();
    const std::string elsewhere = PlantLinks(server->home());
    const UpdateOutcome outcome = RunUpdate(Settings(4), UpdateTrigger::CommandLine);
    ExpectNothingThroughTheLinks(outcome, server->home(), elsewhere);
}

TEST_F(SiteRemoteLinkTest, OverSftpNoPageIsUploadedThroughALinkOrIntoAFile) {
    TemporaryDirectory home;
    EnvironmentVariableScope homeScope{"HOME", home.path().c_str()};
    EnvironmentVariableScope noAgent{"SSH_AUTH_SOCK", nullptr};
    std::filesystem::create_directory(home / ".ssh");
    ASSERT_TRUE(MakeSshKey(home / ".ssh/id_ed25519"));
    SftpTestServer::Options options;
    options.authorizedKeys = ReadFile(home / ".ssh/id_ed25519.pub");
    SftpTestServer sftp(options);
    ASSERT_TRUE(sftp.running());
    WriteFile(home / ".ssh/known_hosts", sftp.KnownHostsLine() + "\n");
    const std::string elsewhere = PlantLinks(sftp.home());

    JobSettings settings = Settings(4, sftp.address());
    settings.ftpUser = CurrentUserName();
    settings.ftpPassword.clear();
    const UpdateOutcome outcome = RunUpdate(settings, UpdateTrigger::CommandLine);
    ExpectNothingThroughTheLinks(outcome, sftp.home(), elsewhere);
}

TEST_F(SiteConnectionsTest, AFolderListedBeyondItsLimitIsComparedPageByPage) {
    StartServer();
    const JobSettings settings = Settings(2);
    ASSERT_TRUE(RunUpdate(settings, UpdateTrigger::CommandLine).Completed());
    // Files beside f3's pages make its listing longer than the limit; the other folders stay
    // within it.
    for (int file = 0; file < 30; ++file) {
        WriteFile(Remote("f3/other-" + std::to_string(file) + ".txt"), "x");
    }
    WriteFile(work / "site/f3/p2.html", "<p>changed, 2025</p>");
    ListingLimitsScope limits({kPagesPerFolder + 10, 1u << 20});
    const std::size_t before = server->Events().size();
    const UpdateOutcome outcome = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(outcome.Completed()) << outcome.reason;
    EXPECT_EQ(outcome.site->published, 1);
    EXPECT_EQ(outcome.site->unchanged, static_cast<int>(Pages().size()) - 1);
    EXPECT_EQ(ReadFile(Remote("f3/p2.html")), "<p>changed, 2026</p>");
    const std::map<std::string, int> sent = EventsSince(before);
    // The pages of f3 were each asked for by size, and only the changed one was sent.
    EXPECT_EQ(sent.at("COMMAND STOR"), 1);
    EXPECT_EQ(sent.at("COMMAND SIZE"), kPagesPerFolder - 1 + 1);
    EXPECT_NE(std::find_if(outcome.notes.begin(), outcome.notes.end(),
                           [](const std::string& note) {
                               return note.find(
                                          "\"www/f3\" was not read whole: it holds more "
                                          "than 22 entries") != std::string::npos;
                           }),
              outcome.notes.end())
        << testing::PrintToString(outcome.notes);
}

}  // namespace
