// A job whose source is a folder: every page published at its relative path, over one login,
// against a real FTP server and real temporary folders.
#include "workflow/site_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include "support/ftp_test_server.h"
#include "support/http_test_server.h"
#include "support/sftp_test_server.h"
#include "support/ssh_key_home.h"
#include "support/temporary_directory.h"
#include "support/test_account.h"
#include "support/vsftpd_account_server.h"
#include "support/vsftpd_test_server.h"
#include "tests/workflow/ftp_job_settings.h"
#include "workflow/rewrite_rule.h"
#include "workflow/run_once.h"
#include "workflow/site_history.h"
#include "workflow/site_record.h"

namespace {

// Account the FtpTestServer is started with; Settings passes it, and the refused-login test swaps
// in another password to make that login fail.
constexpr const char* kUser = "webmaster";
constexpr const char* kPassword = "s3cret-Pass";

/// A small nested site: pages with and without the year, a page in a folder two levels down,
/// a stylesheet that no pattern picks.
class SiteRunTest : public testing::Test {
protected:
    // Holds "site" (the job's source folder) and "target" (the folder that receives each written
    // page), both rebuilt for every test.
    TemporaryDirectory work;
    // Made only by StartServer, so a test can pass server options; the SFTP and vsftpd tests never
    // start it and must hand Settings their own address.
    std::unique_ptr<FtpTestServer> server;

    // Options go straight to the FTP test server, for example "--log-commands" to record each
    // command as a "COMMAND X" event, or a rule that refuses one rename.
    void StartServer(std::vector<std::string> options = {}) {
        server = std::make_unique<FtpTestServer>(kUser, kPassword, std::move(options));
        ASSERT_TRUE(server->running());
        // Every page lands below "www" in the server's home, which is where Remote looks; the
        // folder must exist before the first run.
        std::filesystem::create_directory(server->home() + "/www");
    }

    // Parents are made before children because create_directory does not create missing parents.
    void SetUp() override {
        for (const char* folder : {"site", "site/news", "site/news/2026", "target"}) {
            std::filesystem::create_directory(work / folder);
        }
        // Four pages carry the year that the job rewrites, in one to three places; about.htm has
        // none, so publishing it shows that a page is sent even when no rule changes it.
        WriteFile(work / "site/index.html", "<p>(c) 2025</p>");
        WriteFile(work / "site/about.htm", "<p>About us</p>");
        WriteFile(work / "site/news/one.html", "<p>2025 news</p>");
        WriteFile(work / "site/news/2026/two.html", "<p>2025 again, 2025</p>");
        WriteFile(work / "site/style.css", "p { color: red } /* 2025 */");
    }

    // An empty address stands for the FTP server from StartServer, so calling this without an
    // address before StartServer would dereference a null server.
    JobSettings Settings(const std::string& serverAddress = "") const {
        return SiteJobSettings(work.path(),
                               serverAddress.empty() ? server->address() : serverAddress, kUser,
                               kPassword);
    }

    // The test server keeps uploads as plain files under its home, so a page's published bytes can
    // be read straight from disk at "home/www/<path>".
    std::string Remote(const std::string& relativePath) const {
        return server->home() + "/www/" + relativePath;
    }

    // Counts events that begin with eventStart (rfind at position 0 is a prefix test) over the
    // server's whole life, so later checks in a test compare running totals, not per-run numbers.
    long Count(const std::string& eventStart) const {
        const std::vector<std::string> events = server->Events();
        return std::count_if(events.begin(), events.end(), [&](const std::string& event) {
            return event.rfind(eventStart, 0) == 0;
        });
    }
};

// With no record of earlier runs, every picked page is sent and nothing counts as unchanged.
TEST_F(SiteRunTest, FirstPublishSendsEveryPickedPageToItsRelativePathOverOneLogin) {
    StartServer();
    ASSERT_TRUE(IsSiteSource(Settings()));
    const UpdateOutcome outcome = RunUpdate(Settings(), UpdateTrigger::CommandLine);
    ASSERT_TRUE(outcome.Completed()) << outcome.reason;
    ASSERT_TRUE(outcome.site);
    EXPECT_EQ(outcome.site->published, 4);
    EXPECT_EQ(outcome.site->unchanged, 0);
    EXPECT_EQ(outcome.site->failed, 0);
    // The outcome text leaves out "removed" when nothing was removed.
    EXPECT_EQ(DescribeOutcome(outcome), "Completed, 4 pages published, 0 unchanged");

    // Each page as it should be after the year rewrite: "2025" becomes "2026" everywhere in a
    // page, including both places in two.html.
    const std::pair<const char*, const char*> pages[] = {
        {"index.html", "<p>(c) 2026</p>"},
        {"about.htm", "<p>About us</p>"},
        {"news/one.html", "<p>2026 news</p>"},
        {"news/2026/two.html", "<p>2026 again, 2026</p>"},
    };
    for (const auto& [path, content] : pages) {
        EXPECT_EQ(ReadFile(Remote(path)), content) << path;
        // The target folder gets the same rewritten bytes as the server, under the same relative
        // path.
        EXPECT_EQ(ReadFile(work / "target/" + path), content) << path;
    }
    // Files not picked are left alone everywhere.
    EXPECT_FALSE(FileExists(Remote("style.css")));
    EXPECT_FALSE(FileExists(work / "target/style.css"));
    // One CONNECT for four pages shows that a single login serves the whole site.
    EXPECT_EQ(Count("CONNECT"), 1);
    // STOR-END counts finished uploads, so four means each picked page went up completely once.
    EXPECT_EQ(Count("STOR-END"), 4);
}

// onlyChanged compares each page with what the server and the job's record hold, and sends only
// pages that differ.
TEST_F(SiteRunTest, WithOnlyChangedAnUnchangedSiteSendsNothingAndOneChangedPageGoesAlone) {
    StartServer();
    JobSettings settings = Settings();
    settings.publish.onlyChanged = true;
    ASSERT_TRUE(RunUpdate(settings, UpdateTrigger::CommandLine).Completed());
    // The first run has no record yet, so all four pages still go up.
    ASSERT_EQ(Count("STOR-END"), 4);

    const UpdateOutcome again = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(again.Completed()) << again.reason;
    EXPECT_EQ(again.site->published, 0);
    EXPECT_EQ(again.site->unchanged, 4);
    // STOR-BEGIN stays at 4, so the second run did not even start an upload.
    EXPECT_EQ(Count("STOR-BEGIN"), 4);

    WriteFile(work / "site/news/one.html", "<p>2025 more news</p>");
    const UpdateOutcome changed = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(changed.Completed()) << changed.reason;
    EXPECT_EQ(changed.site->published, 1);
    EXPECT_EQ(changed.site->unchanged, 3);
    // Running total: four from the first run plus the one changed page makes 5.
    EXPECT_EQ(Count("STOR-BEGIN"), 5);
    EXPECT_EQ(ReadFile(Remote("news/one.html")), "<p>2026 more news</p>");

    // A remote page changed behind the job's back (another size) is sent again, and so is one
    // that was removed or replaced by a folder's link.
    WriteFile(Remote("about.htm"), "<p>someone else's page</p>");
    // A page missing from the server has to be sent again even though its source has not changed.
    std::filesystem::remove(Remote("news/2026/two.html"));
    std::filesystem::remove(Remote("index.html"));
    // index.html turns into a link to the "news" folder, so the listing shows no regular file of
    // the recorded size.
    std::filesystem::create_symlink("news", Remote("index.html"));
    const UpdateOutcome repaired = RunUpdate(settings, UpdateTrigger::CommandLine);
    // Three repairs: about.htm (other size), two.html (gone) and index.html (a link);
    // news/one.html still matches and is not counted.
    EXPECT_EQ(repaired.site->published, 3) << repaired.reason;
    EXPECT_EQ(ReadFile(Remote("about.htm")), "<p>About us</p>");
    EXPECT_EQ(ReadFile(Remote("news/2026/two.html")), "<p>2026 again, 2026</p>");
    EXPECT_EQ(ReadFile(Remote("index.html")), "<p>(c) 2026</p>");
}

// The command log lets the test count exactly what the unchanged run sends, not just the uploads.
TEST_F(SiteRunTest, AnUnchangedSiteCostsOneLoginAndOneListingPerRemoteFolder) {
    StartServer({"--log-commands"});
    // Several pages per folder: a folder costs one listing, however many pages it holds.
    for (const char* page : {"news/three.html", "news/four.html", "five.html"}) {
        WriteFile(work / "site/" + page, "<p>2025</p>");
    }
    JobSettings settings = Settings();
    settings.publish.onlyChanged = true;
    ASSERT_TRUE(RunUpdate(settings, UpdateTrigger::CommandLine).Completed());
    // Events from the first, uploading run are skipped by starting the tally at this index.
    const std::size_t before = server->Events().size();

    const UpdateOutcome again = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(again.Completed()) << again.reason;
    // Seven pages: the four from SetUp plus the three written above.
    EXPECT_EQ(again.site->unchanged, 7);
    std::map<std::string, int> sent;
    const std::vector<std::string> events = server->Events();
    for (std::size_t index = before; index < events.size(); ++index) {
        ++sent[events[index]];
    }
    EXPECT_EQ(sent["CONNECT"], 1);
    EXPECT_EQ(sent["COMMAND PASS"], 1);
    // Three remote folders: www, www/news and www/news/2026.
    EXPECT_EQ(sent["COMMAND LIST"], 3);
    // No upload, size query, download, delete, rename, folder creation or name-only listing: the
    // unchanged check rests on the LIST of each folder alone.
    for (const char* command : {"COMMAND STOR", "COMMAND SIZE", "COMMAND RETR", "COMMAND DELE",
                                "COMMAND RNTO", "COMMAND MKD", "COMMAND NLST"}) {
        EXPECT_EQ(sent[command], 0) << command;
    }
}

// With a public base address, each page is also fetched over HTTP at base plus its relative path,
// and the fetched bytes must match what was sent.
TEST_F(SiteRunTest, ABaseAddressChecksEveryPageAtItsRelativePath) {
    StartServer();
    // A name that must be encoded in an address.
    WriteFile(work / "site/news/a b#1.html", "<p>2025 #1</p>");
    // Serves the server's "www" folder over HTTP, so the public address shows the very files the
    // FTP server holds.
    const HttpTestServer publicSite(server->home() + "/www");
    ASSERT_TRUE(publicSite.running());
    JobSettings settings = Settings();
    settings.publish.onlyChanged = true;
    // Without its final "/" the address is the same base.
    for (const std::string& base :
         {publicSite.Url(""), publicSite.Url("").substr(0, publicSite.Url("").size() - 1)}) {
        SCOPED_TRACE(base);
        settings.publish.publicUrl = base;
        const UpdateOutcome outcome = RunUpdate(settings, UpdateTrigger::CommandLine);
        ASSERT_TRUE(outcome.Completed()) << outcome.reason;
        // Five pages in each pass: the first pass publishes all five, and the second, with the
        // other spelling of the base, finds all five unchanged.
        EXPECT_EQ(outcome.site->published + outcome.site->unchanged, 5);
    }
    // Only five uploads in all confirm that the base without its slash matched the same pages.
    EXPECT_EQ(Count("STOR-BEGIN"), 5);

    // The server holds another page of the very size under one name: the listing cannot tell,
    // the public address can. That page fails, naming its address; the others are unchanged.
    WriteFile(Remote("news/one.html"), "<p>XXXX news</p>");
    const UpdateOutcome stale = RunUpdate(settings, UpdateTrigger::CommandLine);
    // The mismatch seen over HTTP is reported as a Network failure, and the other four pages still
    // count as unchanged.
    EXPECT_EQ(stale.failure, FailureKind::Network);
    EXPECT_EQ(stale.site->failed, 1);
    EXPECT_EQ(stale.site->unchanged, 4);
    EXPECT_NE(stale.reason.find("news/one.html: "), std::string::npos) << stale.reason;
    EXPECT_NE(stale.reason.find(publicSite.Url("news/one.html")), std::string::npos)
        << stale.reason;
    // Its record went: the next run uploads it again, and it is live.
    const UpdateOutcome repaired = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(repaired.Completed()) << repaired.reason;
    EXPECT_EQ(repaired.site->published, 1);
    EXPECT_EQ(ReadFile(Remote("news/one.html")), "<p>2026 news</p>");

    // An address that serves nothing fails every page; a base with a query is refused at once.
    settings.publish.publicUrl = publicSite.Url("elsewhere/");
    const UpdateOutcome missing = RunUpdate(settings, UpdateTrigger::CommandLine);
    EXPECT_EQ(missing.site->failed, 5);
    EXPECT_NE(missing.reason.find("404"), std::string::npos) << missing.reason;
    // A base that carries a query is refused as a File failure before any page is checked.
    settings.publish.publicUrl = publicSite.Url("?page=");
    const UpdateOutcome query = RunUpdate(settings, UpdateTrigger::CommandLine);
    EXPECT_EQ(query.failure, FailureKind::File);
    EXPECT_NE(query.reason.find("query"), std::string::npos) << query.reason;
}

// The same site over SFTP, logging in with the current user's key, so the password is cleared.
TEST_F(SiteRunTest, OverSftpOnlyChangedPagesGoUpAndDeleteRemovesOnlyTheJobsPage) {
    const SshKeyHome home;
    ASSERT_TRUE(home.ok());
    SftpTestServer sftp(home.ServerOptions());
    ASSERT_TRUE(sftp.running());
    sftp.MakeFolder("www");
    // Trusting the server's host key ahead of time lets the run connect without a prompt.
    home.Trust(sftp);

    JobSettings settings = Settings(sftp.address());
    settings.ftpUser = CurrentUserName();
    settings.ftpPassword.clear();
    settings.publish.onlyChanged = true;
    settings.publish.deleteRemoved = true;
    const UpdateOutcome first = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(first.Completed()) << first.reason;
    EXPECT_EQ(first.site->published, 4);
    EXPECT_EQ(ReadFile(sftp.home() + "/www/news/2026/two.html"), "<p>2026 again, 2026</p>");

    // The job never published this file, so deleteRemoved must leave it even though it sits in a
    // folder the job uses.
    WriteFile(sftp.home() + "/www/news/planted.html", "<p>not the job's</p>");
    WriteFile(work / "site/about.htm", "<p>About us, 2025</p>");
    std::filesystem::remove(work / "site/news/one.html");
    const UpdateOutcome second = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(second.Completed()) << second.reason;
    // about.htm changed, index.html and two.html did not, and news/one.html lost its source, so it
    // is removed: 1, 2 and 1, and "page" stays singular for one.
    EXPECT_EQ(DescribeOutcome(second), "Completed, 1 page published, 2 unchanged, 1 removed");
    EXPECT_EQ(ReadFile(sftp.home() + "/www/about.htm"), "<p>About us, 2026</p>");
    EXPECT_FALSE(FileExists(sftp.home() + "/www/news/one.html"));
    EXPECT_EQ(ReadFile(sftp.home() + "/www/news/planted.html"), "<p>not the job's</p>");
}

// A run that changes the site stores a version; a rollback publishes an older version's pages
// through the same upload path and becomes a version of its own.
TEST_F(SiteRunTest, EachRunThatChangesTheSiteIsAVersionAndARollBackRestoresAWholeOne) {
    StartServer();
    JobSettings settings = Settings();
    settings.publish.onlyChanged = true;
    ASSERT_TRUE(RunUpdate(settings, UpdateTrigger::CommandLine).Completed());
    // This run changes nothing, and the history below has two entries, not three, so it stored no
    // version.
    ASSERT_TRUE(RunUpdate(settings, UpdateTrigger::CommandLine).Completed());  // unchanged
    WriteFile(work / "site/index.html", "<p>(c) 2025, new</p>");
    WriteFile(work / "site/news/one.html", "<p>2025 newer news</p>");
    ASSERT_TRUE(RunUpdate(settings, UpdateTrigger::CommandLine).Completed());

    // Two versions; the second stored only its two changed pages again.
    std::vector<SiteVersion> history = ReadSiteHistory(settings);
    ASSERT_EQ(history.size(), 2u);
    // Newest first: index 0 is version 2.
    EXPECT_EQ(history[0].number, 2);
    EXPECT_EQ(history[0].changed, 2);
    EXPECT_EQ(history[1].changed, 4);
    EXPECT_EQ(history[1].pages.size(), 4u);
    // Six kept files: four from version 1 plus the two pages version 2 changed; the two unchanged
    // pages are not stored twice.
    const std::string kept = SiteHistoryFolder(settings) + "/pages";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(kept),
                            std::filesystem::directory_iterator()),
              6);
    std::ostringstream lines;
    std::ostringstream json;
    EXPECT_EQ(PrintHistory(settings, lines), kExitCompleted);
    EXPECT_EQ(PrintHistory(settings, json, ResultFormat::Json), kExitCompleted);
    // Each line holds the number, date, time, page count and changed count; only the newest
    // version is marked live.
    EXPECT_TRUE(std::regex_match(lines.str(),
                                 std::regex("2  [-0-9]+ [:0-9]+  4 pages, 2 changed  \\(live\\)\n"
                                            "1  [-0-9]+ [:0-9]+  4 pages, 4 changed\n")))
        << lines.str();
    EXPECT_NE(json.str().find("\"version\":2,"), std::string::npos) << json.str();
    EXPECT_NE(json.str().find("\"pages\":4,\"changed\":2,\"live\":true}"), std::string::npos)
        << json.str();
    EXPECT_NE(json.str().find("\"pages\":4,\"changed\":4,\"live\":false}"), std::string::npos)
        << json.str();

    // Version 1 again, every page as it was then, through the same upload: only the two pages
    // that differ go up, and the target folder follows.
    const UpdateOutcome rolledBack = RunRollback(settings, 0);
    ASSERT_TRUE(rolledBack.Completed()) << rolledBack.reason;
    EXPECT_EQ(rolledBack.rolledBackVersion, 1);
    // Only index.html and news/one.html differ between version 2 and version 1, so two pages are
    // sent and two are unchanged.
    EXPECT_EQ(rolledBack.site->published, 2);
    EXPECT_EQ(rolledBack.site->unchanged, 2);
    for (const auto& [path, content] : std::vector<std::pair<std::string, std::string>>{
             {"index.html", "<p>(c) 2026</p>"},
             {"about.htm", "<p>About us</p>"},
             {"news/one.html", "<p>2026 news</p>"},
             {"news/2026/two.html", "<p>2026 again, 2026</p>"}}) {
        EXPECT_EQ(ReadFile(Remote(path)), content) << path;
        EXPECT_EQ(ReadFile(work / "target/" + path), content) << path;
    }
    // The rollback changed the site, so it is stored as version 3 with all four pages.
    history = ReadSiteHistory(settings);
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].pages.size(), 4u);

    // A version that is not kept, one published to another remote folder, and a kept page
    // whose bytes changed, publish nothing.
    const UpdateOutcome missing = RunRollback(settings, 9);
    EXPECT_EQ(missing.failure, FailureKind::File);
    EXPECT_NE(missing.reason.find("there is no version 9"), std::string::npos) << missing.reason;
    JobSettings elsewhere = settings;
    // Same site, but the remote folder is "www/news": a version published to "www" may not be put
    // there.
    elsewhere.ftpDirectory = "www/news";
    const long before = Count("STOR-BEGIN");
    const UpdateOutcome moved = RunRollback(elsewhere, 1);
    EXPECT_EQ(moved.failure, FailureKind::File);
    EXPECT_NE(moved.reason.find("another server or remote folder"), std::string::npos)
        << moved.reason;
    // The refused rollback started no upload.
    EXPECT_EQ(Count("STOR-BEGIN"), before);
    // After the rollback, history[1] is version 2, whose index.html reads "(c) 2026, new".
    const auto page = std::find_if(history[1].pages.begin(), history[1].pages.end(),
                                   [](const SitePageVersion& p) { return p.path == "index.html"; });
    ASSERT_NE(page, history[1].pages.end());
    const std::string damaged = KeptSitePagePath(settings, page->page);
    std::string bytes = ReadFile(damaged);
    // Changing one byte of the kept copy makes its SHA-256 differ from the one stored with version
    // 2.
    bytes[0] = 'X';
    WriteFile(damaged, bytes);
    const long stored = Count("STOR-BEGIN");
    // Rolling back to version 2 needs index.html and news/one.html; the damaged index.html is
    // refused and named, and the live one stays as version 1 left it.
    const UpdateOutcome refused = RunRollback(settings, history[1].number);
    EXPECT_FALSE(refused.Completed());
    EXPECT_NE(refused.reason.find("index.html: "), std::string::npos) << refused.reason;
    EXPECT_NE(refused.reason.find("SHA-256"), std::string::npos) << refused.reason;
    EXPECT_EQ(ReadFile(Remote("index.html")), "<p>(c) 2026</p>");
    // news/one.html still goes up, so a refused kept page fails only itself.
    EXPECT_EQ(Count("STOR-BEGIN") - stored, 1) << "only news/one.html goes up";
}

// The same onlyChanged behaviour against vsftpd, which counts uploads itself, so the job's LIST
// parsing is checked on a real server's listing format.
TEST_F(SiteRunTest, OnVsftpdAnUnchangedSiteUploadsNothingAndAChangedPageGoesAlone) {
    const VsftpdAccountServer ftp;
    if (!ftp.accountMade()) {
        // Skipped, not failed, where a vsftpd account cannot be made on this machine.
        GTEST_SKIP() << ftp.whyNot();
    }
    const VsftpdTestServer& vsftpd = ftp.server();
    ASSERT_TRUE(vsftpd.running());
    ASSERT_TRUE(ftp.MakeFolder("www"));

    JobSettings settings = Settings("ftp://" + vsftpd.address());
    settings.ftpUser = ftp.account().name();
    settings.ftpPassword = ftp.account().password();
    settings.publish.onlyChanged = true;
    ASSERT_TRUE(RunUpdate(settings, UpdateTrigger::CommandLine).Completed());
    ASSERT_EQ(vsftpd.Uploads(), 4u) << vsftpd.Log();
    const UpdateOutcome again = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(again.Completed()) << again.reason;
    EXPECT_EQ(again.site->unchanged, 4);
    EXPECT_EQ(vsftpd.Uploads(), 4u) << vsftpd.Log();
    WriteFile(work / "site/news/2026/two.html", "<p>2025 once</p>");
    const UpdateOutcome changed = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(changed.Completed()) << changed.reason;
    EXPECT_EQ(changed.site->published, 1);
    // Five uploads in total: the four from the first run, none from the unchanged run, and the one
    // changed page.
    EXPECT_EQ(vsftpd.Uploads(), 5u) << vsftpd.Log();
    EXPECT_EQ(ReadFile(ftp.home() + "/www/news/2026/two.html"), "<p>2026 once</p>");
}

/// A site published once with DELETE as `deleteRemoved`, whose source then loses
/// "news/one.html", with files on the server that the job never published.
class SiteDeleteTest : public SiteRunTest {
protected:
    // onlyChanged stays on in both variants, so pages whose source remains are only checked, and
    // the removed count shows deletion alone.
    JobSettings DeletingSettings(bool deleteRemoved) const {
        JobSettings settings = Settings();
        settings.publish.onlyChanged = true;
        settings.publish.deleteRemoved = deleteRemoved;
        return settings;
    }

    // The first run uses DELETE off, so the record lists all four pages; the source then loses
    // news/one.html and files the job never sent appear in every remote folder and beside "www".
    void PublishThenRemoveSource() {
        StartServer();
        ASSERT_TRUE(RunUpdate(DeletingSettings(false), UpdateTrigger::CommandLine).Completed());
        std::filesystem::remove(work / "site/news/one.html");
        // A folder outside "www", to show that deletion never reaches beyond the job's remote
        // folder.
        std::filesystem::create_directory(server->home() + "/outside");
        for (const std::string& planted :
             {Remote("planted.html"), Remote("news/planted.html"), Remote("news/2026/old.html"),
              server->home() + "/outside/x.html"}) {
            WriteFile(planted, "<p>not the job's</p>");
        }
    }

    /// The remote files that must survive whatever the job does.
    void ExpectPlantedFilesSurvive() {
        for (const std::string& planted :
             {Remote("planted.html"), Remote("news/planted.html"), Remote("news/2026/old.html"),
              server->home() + "/outside/x.html"}) {
            EXPECT_EQ(ReadFile(planted), "<p>not the job's</p>") << planted;
        }
        // The three pages whose sources still exist must not be deleted either.
        for (const char* page : {"index.html", "about.htm", "news/2026/two.html"}) {
            EXPECT_TRUE(FileExists(Remote(page))) << page;
        }
    }
};

TEST_F(SiteDeleteTest, WithoutDeleteNothingIsRemovedAndWithItOnlyThePageWhoseSourceIsGone) {
    PublishThenRemoveSource();
    const UpdateOutcome kept = RunUpdate(DeletingSettings(false), UpdateTrigger::CommandLine);
    ASSERT_TRUE(kept.Completed()) << kept.reason;
    EXPECT_EQ(kept.site->removed, 0);
    EXPECT_TRUE(FileExists(Remote("news/one.html")));
    // Without DELETE the left page is counted 0 removed but named in a note that tells how to
    // remove it.
    EXPECT_NE(std::find(kept.notes.begin(), kept.notes.end(),
                        "1 page whose source is gone was left on the server (DELETE=1 removes "
                        "them)"),
              kept.notes.end())
        << testing::PrintToString(kept.notes);
    ExpectPlantedFilesSurvive();

    // The page is still remembered as the job's: DELETE=1 later removes it, and only it.
    const UpdateOutcome removed = RunUpdate(DeletingSettings(true), UpdateTrigger::CommandLine);
    ASSERT_TRUE(removed.Completed()) << removed.reason;
    EXPECT_EQ(removed.site->removed, 1);
    // 0 published, 3 unchanged: removing a page does not count it as published or unchanged.
    EXPECT_EQ(DescribeOutcome(removed), "Completed, 0 pages published, 3 unchanged, 1 removed");
    EXPECT_FALSE(FileExists(Remote("news/one.html")));
    ExpectPlantedFilesSurvive();

    // Once removed, it is forgotten: the next run removes nothing and says nothing of it.
    const UpdateOutcome after = RunUpdate(DeletingSettings(true), UpdateTrigger::CommandLine);
    EXPECT_EQ(after.site->removed, 0);
    // The record no longer lists the page, so no removal and no note follow.
    EXPECT_EQ(DescribeOutcome(after), "Completed, 0 pages published, 3 unchanged");
}

/// What the server holds where a page whose source is gone was published, arranged after the
/// publication; in every case nothing but the job's own page may be deleted.
struct LeftAloneCase {
    // Used as the test's name through PrintTo and the name generator below.
    const char* name;
    // Receives the remote "www" path and the server's home, so a case can act outside "www".
    void (*arrange)(const std::string& remote, const std::string& home);
    /// A file below the server's home that must be there afterwards, and its content.
    const char* survivor;
    const char* content;
    /// Part of the note that says why the page was left.
    const char* notePart;
};

// googletest calls this to print the parameter, so failures show the case name instead of raw
// bytes.
void PrintTo(const LeftAloneCase& leftAlone, std::ostream* out) {
    *out << leftAlone.name;
}

class SiteDeleteLeftAloneTest : public SiteDeleteTest,
                                public testing::WithParamInterface<LeftAloneCase> {};

TEST_P(SiteDeleteLeftAloneTest, AFileTheJobCannotProveItsOwnSurvives) {
    const LeftAloneCase& leftAlone = GetParam();
    PublishThenRemoveSource();
    // The server is changed after the job recorded the page, so the record alone still says the
    // page is the job's.
    leftAlone.arrange(server->home() + "/www", server->home());
    const UpdateOutcome outcome = RunUpdate(DeletingSettings(true), UpdateTrigger::CommandLine);
    // Only the page below a remote folder that became a link fails: nothing goes through it.
    EXPECT_TRUE(outcome.Completed() ||
                outcome.reason ==
                    "1 of 3 pages failed (0 published, 2 unchanged): "
                    "news/2026/two.html: \"www/news\" is a link on the server; "
                    "pages are not uploaded through it")
        << outcome.reason;
    // No case may remove anything: the record names news/one.html, but the server no longer shows
    // the job's own file there.
    EXPECT_EQ(outcome.site->removed, 0);
    ExpectPlantedFilesSurvive();
    // The survivor path is below the server's home, which reaches "moved/one.html" outside "www".
    EXPECT_EQ(ReadFile(server->home() + "/" + leftAlone.survivor), leftAlone.content);
    // The note for the left page starts with its path and says why it was left.
    EXPECT_TRUE(std::any_of(outcome.notes.begin(), outcome.notes.end(),
                            [&](const std::string& note) {
                                return note.rfind("news/one.html: ", 0) == 0 &&
                                       note.find(leftAlone.notePart) != std::string::npos;
                            }))
        << testing::PrintToString(outcome.notes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteDeleteLeftAloneTest,
    testing::Values(LeftAloneCase{"ReplacedOnTheServer",
                                  [](const std::string& remote, const std::string&) {
                                      // Other bytes and another size than the job's "<p>2026
                                      // news</p>", so the file cannot be the one the job sent.
                                      WriteFile(remote + "/news/one.html", "<p>someone else's</p>");
                                  },
                                  "www/news/one.html", "<p>someone else's</p>", "another file"},
                    LeftAloneCase{"FolderReplacedByALinkOutOfTheSite",
                                  [](const std::string& remote, const std::string& home) {
                                      // The job's very page, reached through a link that leads out
                                      // of the job's remote folder.
                                      std::filesystem::rename(remote + "/news", home + "/moved");
                                      // A relative link: from "www" it leads to "home/moved",
                                      // which holds the job's real page, outside the remote
                                      // folder.
                                      std::filesystem::create_symlink("../moved", remote + "/news");
                                  },
                                  "moved/one.html", "<p>2026 news</p>", "is a link"}),
    [](const testing::TestParamInfo<LeftAloneCase>& info) { return std::string(info.param.name); });

// Record entries that escape the site, or that name files the job never published, must never lead
// to a deletion.
TEST_F(SiteDeleteTest, ARecordNamingPathsOutsideTheSiteRemovesNothingThere) {
    PublishThenRemoveSource();
    const JobSettings settings = DeletingSettings(true);
    ASSERT_TRUE(FileExists(SiteRecordPath(settings)));
    // The record is a list of "page=" lines; appending keeps the job's real entries. The first
    // three escape "www"; the last two resolve inside it but name planted files.
    std::ofstream(SiteRecordPath(settings), std::ios::app)
        << "page=../outside/x.html\npage=/outside/x.html\npage=news/../../outside/x.html\n"
           "page=news//planted.html\npage=./planted.html\n";
    const UpdateOutcome outcome = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(outcome.Completed()) << outcome.reason;
    // Only news/one.html, whose source is gone, is removed; every appended entry is ignored.
    EXPECT_EQ(outcome.site->removed, 1);
    EXPECT_FALSE(FileExists(Remote("news/one.html")));
    ExpectPlantedFilesSurvive();
    // The rewritten record keeps only the three live pages, sorted by path, and drops both the
    // removed page and every appended entry.
    EXPECT_EQ(ReadFile(SiteRecordPath(settings)),
              "page=about.htm\npage=index.html\npage=news/2026/two.html\n");
}

/// A page that fails among good ones: how it is made to fail, which page fails and why.
struct PageFailureCase {
    const char* name;
    // Passed to StartServer, so a case can make the server itself refuse a step.
    std::vector<std::string> serverOptions;
    // Receives the source folder and the remote "www" folder, to plant an obstacle before the run.
    void (*arrange)(const std::string& site, const std::string& remote);
    const char* failedPage;
    // Text the reason must contain, such as a server reply code or the name of the blocked path.
    const char* reasonPart;
    // The overall failure kind the outcome must report.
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
    // The obstacle is placed before the first run, so no record exists and all four pages are
    // attempted.
    failureCase.arrange(work / "site", server->home() + "/www");

    const UpdateOutcome outcome = RunUpdate(Settings(), UpdateTrigger::CommandLine);
    EXPECT_FALSE(outcome.Completed());
    EXPECT_EQ(outcome.failure, failureCase.kind);
    ASSERT_TRUE(outcome.site);
    EXPECT_EQ(outcome.site->failed, 1);
    // One failed page does not stop the other three from being published.
    EXPECT_EQ(outcome.site->published, 3);
    EXPECT_NE(outcome.reason.find("1 of 4 pages failed"), std::string::npos) << outcome.reason;
    EXPECT_NE(outcome.reason.find(std::string(failureCase.failedPage) + ": "), std::string::npos)
        << outcome.reason;
    EXPECT_NE(outcome.reason.find(failureCase.reasonPart), std::string::npos) << outcome.reason;
    // Each page other than the failed one must be on the server.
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
                                        // A plain file named "2026" blocks making the remote
                                        // folder that two.html needs.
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

// A refused login fails every page once, with the reason given a single time and no retry per
// page.
TEST_F(SiteRunTest, ALoginRefusedFailsEveryPageWithItsReasonOnce) {
    StartServer();
    // More pages than the reason names: the run log names every one.
    for (int page = 0; page < 12; ++page) {
        // Twelve more pages make sixteen; adding 10 gives names page10 to page21, all two digits.
        WriteFile(work / "site/news/page" + std::to_string(page + 10) + ".html", "<p>news</p>");
    }
    JobSettings settings = Settings();
    settings.ftpPassword = "wrong";
    const UpdateOutcome outcome = RunUpdate(settings, UpdateTrigger::CommandLine);
    EXPECT_EQ(outcome.failure, FailureKind::Network);
    // All sixteen pages count as failed, none as unchanged, since nothing could be checked.
    EXPECT_EQ(outcome.site->failed, 16);
    // The reason starts with the count and the first page by name, about.htm, then names some
    // pages and cuts the rest short with "; and 6 more".
    EXPECT_EQ(
        outcome.reason.rfind("16 of 16 pages failed (0 published, 0 unchanged): about.htm: ", 0),
        0u)
        << outcome.reason;
    EXPECT_NE(outcome.reason.find("; and 6 more"), std::string::npos) << outcome.reason;
    // The notes still name each of the 16 pages with its reason.
    EXPECT_EQ(std::count_if(outcome.notes.begin(), outcome.notes.end(),
                            [](const std::string& note) { return note.find(": ") != note.npos; }),
              16);
    // The wrong password must not appear in the reason.
    EXPECT_EQ(outcome.reason.find("wrong"), std::string::npos) << outcome.reason;
    // One CONNECT: the refused login is tried once, not once per page.
    EXPECT_EQ(Count("CONNECT"), 1);
}

TEST_F(SiteRunTest, EveryPageGetsEveryRuleInOrderWithValuesOfItsOwnAndAFailedRuleFailsOnlyItsPage) {
    StartServer();
    // One snippet at the site's top serves pages at every depth.
    WriteFile(work / "site/headline.txt", "Breaking");
    // about.htm now has no "<p>", which rule 3 must find.
    WriteFile(work / "site/about.htm", "About us, no paragraph");
    JobSettings settings = Settings();
    // Rule 2 sees what rule 1 made; rule 3 must find a paragraph.
    settings.moreRules = {
        RewriteRule{"2026 news", "%{file:headline.txt} news", "Once", "", false, true},
        RewriteRule{"<p>", "<p class=\"c\">", "ALL", "", true, true},
    };
    const UpdateOutcome outcome = RunUpdate(settings, UpdateTrigger::CommandLine);
    ASSERT_TRUE(outcome.site);
    EXPECT_EQ(outcome.site->published, 3);
    EXPECT_EQ(outcome.site->failed, 1);
    // A rule that finds nothing fails its page as a Pattern failure, naming the page and "rule 3".
    EXPECT_EQ(outcome.failure, FailureKind::Pattern);
    EXPECT_NE(outcome.reason.find("about.htm: "), std::string::npos) << outcome.reason;
    EXPECT_NE(outcome.reason.find("rule 3"), std::string::npos) << outcome.reason;
    EXPECT_EQ(ReadFile(Remote("index.html")), "<p class=\"c\">(c) 2026</p>");
    EXPECT_EQ(ReadFile(Remote("news/one.html")), "<p class=\"c\">Breaking news</p>");
    EXPECT_EQ(ReadFile(Remote("news/2026/two.html")), "<p class=\"c\">2026 again, 2026</p>");
    // The failed page is neither sent nor written to the target.
    EXPECT_FALSE(FileExists(Remote("about.htm")));
    EXPECT_FALSE(FileExists(work / "target/about.htm"));
}

// A pattern that cannot compile fails the whole site before any connection or page is written.
TEST_F(SiteRunTest, AMalformedPatternOfALaterRuleRefusesTheWholeSiteBeforeAnyPage) {
    StartServer();
    JobSettings settings = Settings();
    // The named group is never closed, so the pattern is malformed; the job's own rule is rule 1,
    // which makes this rule 2.
    settings.moreRules = {RewriteRule{"(?<y\\d{4}", "x", "ALL", "", false, true}};
    const UpdateOutcome outcome = RunUpdate(settings, UpdateTrigger::CommandLine);
    EXPECT_EQ(outcome.failure, FailureKind::Pattern);
    EXPECT_NE(outcome.reason.find("rule 2"), std::string::npos) << outcome.reason;
    // No CONNECT, so the check comes before the login.
    EXPECT_EQ(Count("CONNECT"), 0);
    EXPECT_FALSE(FileExists(work / "target/index.html"));
}

TEST_F(SiteRunTest, RunOnceWithAFolderAsSourcePublishesTheSiteWithItsPatterns) {
    StartServer();
    const std::string settingsPath = work / "Setting.ini";
    // The INI names the source folder, picks "*.html" and "*.css" and leaves out "news/2026".
    std::ofstream(settingsPath) << "[Setting]\nSource=" << (work / "site")
                                << "\nTarget=" << (work / "target") << "\nFTPUSER=" << kUser
                                << "\nFTPS=" << server->address()
                                << "\nFTPDIR=www\nINCLUDE=*.html *.css\nEXCLUDE=news/2026\n";
    const std::string passwordPath = work / "password";
    // The password comes from a file of its own, which is made readable only by its owner.
    WriteFile(passwordPath, std::string(kPassword) + "\n");
    ::chmod(passwordPath.c_str(), 0600);

    std::ostringstream result;
    std::ostringstream progress;
    EXPECT_EQ(RunOnce(settingsPath, passwordPath, result, progress), kExitCompleted)
        << progress.str() << result.str();
    // Three pages: index.html, news/one.html and style.css; about.htm ends in ".htm", so "*.html"
    // does not pick it, and two.html sits below the excluded folder.
    EXPECT_EQ(result.str(), "Completed, 3 pages published, 0 unchanged\n");
    // The stylesheet is sent with its "2025" kept as it was.
    EXPECT_EQ(ReadFile(Remote("style.css")), "p { color: red } /* 2025 */");
    EXPECT_TRUE(FileExists(Remote("news/one.html")));
    EXPECT_FALSE(FileExists(Remote("about.htm")));
    EXPECT_FALSE(FileExists(Remote("news/2026/two.html")));
}

}  // namespace
