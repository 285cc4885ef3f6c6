// --dry-run of a job whose source is a folder: every picked page rewritten and compared with
// what was last published at its path, against a real FTP server and real temporary folders,
// with nothing written, uploaded or logged in to.
#include "workflow/site_dry_run.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "support/environment_scope.h"
#include "support/ftp_test_server.h"
#include "support/temporary_directory.h"
#include "tests/workflow/ftp_job_settings.h"
#include "workflow/dry_run.h"
#include "workflow/run_once.h"
#include "workflow/site_run.h"

namespace {

// The login the test server accepts and the job settings carry; the dry runs below are expected
// never to use it.
constexpr const char* kUser = "webmaster";
constexpr const char* kPassword = "s3cret-Pass";

/// Every file below `folder` by its path relative to it, with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    // With the error_code overload, a folder that cannot be opened starts the iterator at its end,
    // so the snapshot comes back empty instead of throwing.
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        // Only regular files are kept, so a folder created empty by a run would not show up in a
        // snapshot.
        if (entry->is_regular_file()) {
            // Keys are relative to `folder`; Everything puts each folder's own path in front of
            // them, so files of the same name in different folders stay apart.
            files[std::filesystem::relative(entry->path(), folder).string()] =
                ReadFile(entry->path().string());
        }
    }
    return files;
}

/// A small nested site published once to a real FTP server, then changed in its folder: one
/// page with new text, one page's source gone, one page new, two pages as they were.
class SiteDryRunTest : public testing::Test {
protected:
    TemporaryDirectory work;
    // Declared after `work` so that `work` exists when the variable is set to its state folder.
    // Records and history then go inside the temporary folder, where Everything can see them.
    EnvironmentVariableScope stateHome{"XDG_STATE_HOME", (work / "state").c_str()};
    std::unique_ptr<FtpTestServer> server;

    void SetUp() override {
        // One level at a time: `create_directory` does not make parents, so "site" has to come
        // before "site/news".
        for (const char* folder : {"site", "site/news", "target"}) {
            std::filesystem::create_directory(work / folder);
        }
        // Two lines, so that a later change to the second line gives a diff with one line of
        // context and one changed line.
        WriteFile(work / "site/index.html", "<p>(c) 2025</p>\n<p>Home</p>\n");
        WriteFile(work / "site/about.htm", "<p>About us</p>\n");
        WriteFile(work / "site/news/one.html", "<p>2025 news</p>\n");
        // Not an .html or .htm file, so the default patterns should not pick it, even though it
        // holds the rule's text.
        WriteFile(work / "site/style.css", "p { color: red } /* 2025 */");
        server = std::make_unique<FtpTestServer>(kUser, kPassword);
        ASSERT_TRUE(server->running());
        // Publishing goes below `www` on the server, the folder the checks on `server->home()`
        // read from.
        std::filesystem::create_directory(server->home() + "/www");
    }

    JobSettings Settings() const {
        return SiteJobSettings(work.path(), server->address(), kUser, kPassword);
    }

    /// Publishes the site twice (the home page changed in between), then changes its folder.
    void PublishThenChange() {
        // The first run publishes all four pages. The second publishes only the changed home page,
        // so the history holds a second version of it. The last changes give one changed page, one
        // page whose source is gone, one new page and one page left as it was.
        const UpdateOutcome first = RunUpdate(Settings(), UpdateTrigger::CommandLine);
        ASSERT_TRUE(first.Completed()) << first.reason;
        WriteFile(work / "site/index.html", "<p>(c) 2025</p>\n<p>Hello</p>\n");
        const UpdateOutcome second = RunUpdate(Settings(), UpdateTrigger::CommandLine);
        ASSERT_TRUE(second.Completed()) << second.reason;
        WriteFile(work / "site/index.html", "<p>(c) 2025</p>\n<p>Welcome</p>\n");
        std::filesystem::remove(work / "site/news/one.html");
        WriteFile(work / "site/news/two.html", "<p>2025 fresh</p>\n");
    }

    struct DryRun {
        // -1 until `DryRunPage` has returned, so a status that was never set cannot pass for a
        // real one.
        int status = -1;
        std::string out;
        std::string errors;
    };

    static DryRun Run(const JobSettings& settings, ResultFormat format = ResultFormat::Lines) {
        std::ostringstream out;
        std::ostringstream errors;
        DryRun run;
        // The output and error streams are captured in strings so the tests can search them. The
        // quoted site name is expected again at the start of the output.
        run.status = DryRunPage(settings, "\"site\"", true, out, errors, format);
        run.out = out.str();
        run.errors = errors.str();
        return run;
    }

    /// Everything a run could touch: the target folder, the server's files and the state
    /// folder (records and history).
    std::map<std::string, std::string> Everything() const {
        // Covers the target folder, every file on the server and the state folder. If the map is
        // equal before and after a run, that run wrote, uploaded and removed nothing that this map
        // can see.
        std::map<std::string, std::string> all;
        for (const std::string& folder :
             {std::string(work / "target"), server->home(), std::string(work / "state")}) {
            for (auto& [path, bytes] : Snapshot(folder)) {
                all[folder + "/" + path] = bytes;
            }
        }
        return all;
    }

    long Logins() const {
        // The server's event list grows over every run, so callers compare this count before and
        // after instead of expecting a fixed number.
        const std::vector<std::string> events = server->Events();
        return std::count_if(events.begin(), events.end(), [](const std::string& event) {
            return event.rfind("CONNECT", 0) == 0;
        });
    }
};

TEST_F(SiteDryRunTest, ShowsEachPagesDiffTheUnchangedAndTheGoneAndWritesNothing) {
    PublishThenChange();
    // Taken after the real publishing runs, so only what the dry runs do is compared against it.
    const std::map<std::string, std::string> before = Everything();
    const long logins = Logins();

    // The same dry run with removal of gone pages off and then on. Only the line about the gone
    // page and the summary are expected to differ.
    const struct {
        bool deleteRemoved;
        const char* gonePage;
        const char* summary;
    } cases[] = {
        {false,
         "Page \"news/one.html\": its source is gone; it would stay on the server "
         "(DELETE=1 removes it)\n",
         "Site: 2 pages would change, 1 unchanged, 0 failed; 1 page whose source is gone would "
         "stay on the server (DELETE=1 removes them)\n"},
        {true,
         "Page \"news/one.html\": its source is gone; the run would remove it from the "
         "server, where the server holds it as this job published it\n",
         "Site: 2 pages would change, 1 unchanged, 0 failed; 1 page whose source is gone would "
         "be removed where the server holds them as this job published them\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deleteRemoved ? "DELETE=1" : "DELETE=0");
        JobSettings settings = Settings();
        settings.publish.deleteRemoved = c.deleteRemoved;
        const DryRun run = Run(settings);
        EXPECT_EQ(run.status, kExitCompleted) << run.errors;
        EXPECT_EQ(run.errors, "");
        const std::string& out = run.out;
        EXPECT_EQ(out.rfind("Site \"site\": \"" + Settings().sourcePath + "\"\n", 0), 0u) << out;
        // The changed page: its diff against the page last published there, by the newest
        // version.
        EXPECT_NE(out.find("Page \"index.html\": compared with the page last published (version 2 "
                           "of "),
                  std::string::npos)
            << out;
        // The context line shows the first line already rewritten by the rule. The removed line is
        // "Hello", the text of version 2, so the comparison is with the newest published version.
        EXPECT_NE(out.find("--- a/index.html\n+++ b/index.html\n@@ -1,2 +1,2 @@\n"
                           " <p>(c) 2026</p>\n-<p>Hello</p>\n+<p>Welcome</p>\n"),
                  std::string::npos)
            << out;
        // About.htm is reported just before index.html, and its line ends with "no change".
        EXPECT_NE(out.find("): no change\nPage \"index.html\""), std::string::npos) << out;
        EXPECT_NE(out.find("Page \"about.htm\": compared with the page last published"),
                  std::string::npos)
            << out;
        // A new page: compared with nothing, the whole page added.
        EXPECT_NE(out.find("Page \"news/two.html\": compared with nothing (no page was published "
                           "or written yet): the page would change\n--- /dev/null\n"
                           "+++ b/news/two.html\n@@ -0,0 +1,1 @@\n+<p>2026 fresh</p>\n"),
                  std::string::npos)
            << out;
        // The whole output is searched, so the stylesheet must not appear anywhere in it.
        EXPECT_EQ(out.find("style.css"), std::string::npos) << "a file not picked is not a page";
        EXPECT_NE(out.find(c.gonePage), std::string::npos) << out;
        // Two replacements in all: one in index.html and one in news/two.html. About.htm holds
        // none of the rule's text, and the gone page is not rewritten.
        EXPECT_NE(out.find("Over all pages:\nRule 1 (\"2025\"): 2 replacements\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find(c.summary), std::string::npos) << out;
        const std::string last = "\nNothing was written or uploaded (dry run).\n";
        // The size check comes first because `substr` throws when the start is past the end of the
        // string.
        EXPECT_TRUE(out.size() > last.size() && out.substr(out.size() - last.size()) == last)
            << out;
    }
    // Checked once, after both cases, so neither setting wrote, uploaded or removed anything.
    EXPECT_EQ(Everything(), before) << "nothing written, uploaded or removed";
    EXPECT_EQ(Logins(), logins) << "a dry run never logs in";
    // Even with removal on, the gone page is still on the server.
    EXPECT_TRUE(FileExists(server->home() + "/www/news/one.html"));
}

TEST_F(SiteDryRunTest, JsonGivesOneRecordPerPageAndASummary) {
    PublishThenChange();
    JobSettings settings = Settings();
    settings.publish.deleteRemoved = true;
    const DryRun run = Run(settings, ResultFormat::Json);
    EXPECT_EQ(run.status, kExitCompleted);
    EXPECT_EQ(run.errors, "");

    std::map<std::string, QJsonObject> pages;
    QJsonObject summary;
    // Each line of the output is expected to be one JSON object. The ASSERT stops at the first
    // line that does not parse.
    std::istringstream lines(run.out);
    std::string line;
    std::vector<std::string> order;
    while (std::getline(lines, line)) {
        QJsonParseError error;
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
        const QJsonObject object = document.object();
        // Null here because the job comes from a settings file, whose path is checked on the next
        // line.
        EXPECT_TRUE(object["job"].isNull()) << "null for a settings file";
        EXPECT_EQ(object["settings"].toString().toStdString(), Settings().settingsPath);
        EXPECT_TRUE(object["dry_run"].toBool());
        if (object["record"].toString() == "summary") {
            summary = object;
        } else {
            ASSERT_EQ(object["record"].toString(), "page") << line;
            order.push_back(object["page"].toString().toStdString());
            pages[order.back()] = object;
        }
    }
    // First the picked pages in the order of their paths, then the page whose source is gone.
    EXPECT_EQ(order, (std::vector<std::string>{"about.htm", "index.html", "news/two.html",
                                               "news/one.html"}))
        << "the picked pages in order, then those whose source is gone";

    const struct {
        const char* page;
        const char* outcome;
        bool changed;
        bool remove;
    } expected[] = {
        {"about.htm", "Unchanged", false, false},
        {"index.html", "Completed", true, false},
        {"news/two.html", "Completed", true, false},
        {"news/one.html", "Gone", false, true},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.page);
        const QJsonObject& page = pages[e.page];
        EXPECT_EQ(page["outcome"].toString(), e.outcome);
        EXPECT_EQ(page["changed"].toBool(), e.changed);
        EXPECT_EQ(page["remove"].toBool(), e.remove);
        EXPECT_EQ(page["source"].toString().toStdString(), Settings().sourcePath + "/" + e.page);
        // The diff is empty exactly when the page would not change. For the gone page, `changed`
        // is false and `remove` is true.
        EXPECT_EQ(page["diff"].toString().isEmpty(), !e.changed);
        EXPECT_EQ(page["reason"].toString(), "");
    }
    EXPECT_TRUE(pages["index.html"]["compared_with"].toString().startsWith(
        "the page last published (version 2 of "));
    // The gone page has no rewritten text to compare, so this field is null.
    EXPECT_TRUE(pages["news/one.html"]["compared_with"].isNull());
    EXPECT_EQ(pages["news/two.html"]["rules"].toArray().at(0).toObject()["replacements"].toInt(),
              1);

    EXPECT_EQ(summary["outcome"].toString(), "Completed");
    EXPECT_EQ(summary["source"].toString().toStdString(), Settings().sourcePath);
    // Passing -1 to `toInt` makes a missing key read as -1, not 0, so a missing "failed" count is
    // not taken for zero. "pages" counts the three picked pages; the gone one is counted under
    // "gone".
    const std::pair<const char*, int> counts[] = {{"pages", 3},  {"changed", 2}, {"unchanged", 1},
                                                  {"failed", 0}, {"gone", 1},    {"remove", 1}};
    for (const auto& [key, count] : counts) {
        EXPECT_EQ(summary[key].toInt(-1), count) << key;
    }
    EXPECT_EQ(summary["rules"].toArray().at(0).toObject()["replacements"].toInt(), 2);
}

TEST_F(SiteDryRunTest, WithoutHistoryATargetPageIsComparedAndAFailingPageStopsOnlyItself) {
    // Nothing published yet: the page in the target folder is what is compared with.
    std::filesystem::create_directory(work / "target/news");
    // Only the target folder holds a copy, because nothing has been published. This copy already
    // has the rule's replacement text.
    WriteFile(work / "target/news/one.html", "<p>2026 news</p>\n");
    JobSettings settings = Settings();
    settings.pattern = "^<p>2025";
    settings.replacement = "<p>2026";
    // With the pattern anchored at the start, only news/one.html matches: its line begins with the
    // pattern's text. About.htm and index.html begin otherwise, so with `mustMatch` each of them
    // fails.
    settings.mustMatch = true;
    const DryRun run = Run(settings);
    EXPECT_EQ(run.status, kExitFailed);
    // The two pages the rule cannot match fail, each with its reason; the other is shown.
    EXPECT_NE(run.out.find("Page \"news/one.html\": compared with the current target \"" +
                           std::string(work / "target/news/one.html") + "\": no change\n"),
              std::string::npos)
        << run.out;
    for (const char* page : {"about.htm", "index.html"}) {
        EXPECT_NE(run.out.find(std::string("Page \"") + page + "\": Error: "), std::string::npos)
            << run.out;
    }
    EXPECT_NE(run.out.find("Site: 0 pages would change, 1 unchanged, 2 failed\n"),
              std::string::npos)
        << run.out;
    // The failed pages are named on the error stream, in addition to their lines in the output.
    EXPECT_NE(run.errors.find("2 pages would fail: about.htm: "), std::string::npos) << run.errors;
    EXPECT_NE(run.out.find("Nothing was written or uploaded (dry run).\n"), std::string::npos);
    // No page is written to the target, even one that would change.
    EXPECT_FALSE(FileExists(work / "target/index.html"));
}

TEST_F(SiteDryRunTest, AMalformedPatternIsRefusedBeforeAnyPage) {
    JobSettings malformed = Settings();
    // An unbalanced parenthesis: the pattern is refused with the usage status before any page is
    // listed.
    malformed.pattern = "(2025";
    const DryRun refused = Run(malformed);
    EXPECT_EQ(refused.status, kExitUsage);
    EXPECT_EQ(refused.out.find("Page \""), std::string::npos) << refused.out;
    EXPECT_NE(refused.errors.find("tidewell: "), std::string::npos);

    const DryRun json = Run(malformed, ResultFormat::Json);
    EXPECT_EQ(json.status, kExitUsage);
    // The whole output is parsed as one document, so in JSON mode the refusal is expected to be a
    // single summary record, with nothing on the error stream.
    const QJsonObject summary =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(summary["record"].toString(), "summary");
    EXPECT_EQ(summary["outcome"].toString(), "Error");
    EXPECT_FALSE(summary["reason"].toString().isEmpty());
    EXPECT_EQ(json.errors, "");
}

}  // namespace
