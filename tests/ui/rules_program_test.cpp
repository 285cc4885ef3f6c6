// A page's rules in processes started by the test, with no display, against a real FTP server
// on 127.0.0.1: several rules publish what perl makes of the page, a rule that must match and a
// malformed pattern stop the run before anything is written, a stored Setting.ini keeps its
// reading and warns, and --dry-run prints a diff that patch applies.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/ftp_test_server.h"
#include "support/run_program.h"
#include "support/temporary_directory.h"
#include "tests/ui/program_home_fixture.h"
#include "workflow/replacement_stage.h"

namespace {

// The account the FTP test server accepts, handed to the fixture base.
constexpr const char* kUser = "webmaster";
constexpr const char* kPassword = "pw-Ru1es!only";

const char* const kPage =
    "<html>\n<p>Updated 2019-01-02</p>\n<div id=news>old news</div>\n<p>(c) 2019 Tide</p>\n"
    "</html>\n";

class RulesProgramTest : public ProgramHomeTest {
protected:
    RulesProgramTest() : ProgramHomeTest(kUser, kPassword) {}

    void SetUp() override {
        ProgramHomeTest::SetUp();
        // The snippet holds a literal $1. Perl interpolates $s once and does not expand the $1
        // inside it, so matching the perl output shows that %{file:...} text is not read as a
        // back-reference.
        WriteFile(site / "news.html", "<b>new $1 news</b>");
        WriteFile(site / "page.html", kPage);
    }

    // One fixed time zone for the program and perl alike, whatever the machine's.
    std::vector<std::string> Environment() const override {
        std::vector<std::string> environment = ProgramHomeTest::Environment();
        // Both the program runs and Perl() use this environment, so %{utc:...} and gmtime agree.
        environment.push_back("TZ=UTC");
        return environment;
    }

    /// The settings of the page with `rules` (key lines) after the fields.
    std::string Settings(const std::string& rules) const {
        // The job fields for page.html with replacement on, followed by the rule keys, each ending
        // in CRLF.
        return JobFields(site / "page.html", kUser) + "REPLACE=1\r\n" + rules;
    }

    void WriteJob(const std::string& name, const std::string& rules) const {
        WriteJobFile(name, Settings(rules));
    }

    // Returns "(none)" when nothing was uploaded, so tests can compare the result directly with a
    // page or with that marker.
    std::string Remote() const {
        const std::string path = server.home() + "/www/page.html";
        return std::filesystem::exists(path) ? ReadFile(path) : std::string("(none)");
    }
    // True once the local output copy of the page exists.
    bool Written() const { return std::filesystem::exists(site / "out/page.html"); }

    // -0777 reads the whole page as one record, so patterns such as .*? work across the page as a
    // whole. -MPOSIX provides strftime. The page is given on stdin. If perl fails, the test fails,
    // but whatever perl printed is still returned.
    std::string Perl(const std::string& program) const {
        ProgramOptions options;
        options.environment = Environment();
        options.input = kPage;
        const ProgramRun run =
            RunProgramCapturing({"/usr/bin/perl", "-0777", "-MPOSIX", "-pe", program}, options);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }
};

TEST_F(RulesProgramTest, AJobWithThreeRulesPublishesWhatPerlMakesOfThePage) {
    WriteJob("page",
             "SREPLACE=\\d{4}-\\d{2}-\\d{2}\r\nTREPLACE=%{utc:%Y-%m-%d}\r\n"
             "REPLACETIME=Once\r\n"
             "SREPLACE2=(<div id=news>).*?(</div>)\r\nTREPLACE2=$1%{file:news.html}$2\r\n"
             "SREPLACE3=\\(c\\) 2019\r\nTREPLACE3=(c) 2026\r\nREPLACETIME3=ALL\r\n");
    // The same three edits in perl. BEGIN reads news.html whole into $s, and /e evaluates strftime
    // on gmtime for each match.
    const std::string program =
        "BEGIN { open my $f, '<', '" + (site / "news.html") +
        "' or die; local $/; $s = <$f>; } "
        "s/\\d{4}-\\d{2}-\\d{2}/strftime('%Y-%m-%d', gmtime())/e; "
        "s/(<div id=news>).*?(<\\/div>)/$1$s$2/g; s/\\(c\\) 2019/(c) 2026/g;";
    const std::string before = Perl(program);
    const ProgramRun run = Run({"--run-once", "--job", "page"});
    const std::string after = Perl(program);
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(run.out, "page: Completed\n");
    // The date is the run's: perl ran just before and just after it.
    EXPECT_TRUE(Remote() == before || Remote() == after) << Remote() << "\n" << before;
    // The local output copy and the upload must be byte for byte the same.
    EXPECT_EQ(ReadFile(site / "out/page.html"), Remote());
}

TEST_F(RulesProgramTest, RulesThatCannotRunStopThePageBeforeAnythingIsWritten) {
    // Each case gives the job's rules, the exit status expected and part of the reason. Rules that
    // fail while running exit 1, and a malformed pattern exits 2.
    const struct {
        const char* name;
        std::string rules;
        int status;
        const char* reasonPart;
    } cases[] = {
        {"must match", "SREPLACE=2019\r\nTREPLACE=2020\r\nSREPLACE2=nowhere\r\nMUSTMATCH2=1\r\n", 1,
         "rule 2 (\"nowhere\") must match but found nothing"},
        {"missing snippet", "SREPLACE=2019\r\nTREPLACE=%{file:gone.html}\r\n", 1,
         "gone.html\" of %{file:...} cannot be read"},
        {"malformed", "SREPLACE=(?<y\\d{4}\r\nTREPLACE=2026\r\nREPLACETIME=ALL\r\n", 2,
         "rule 1 (\"(?<y\\d{4}\") is malformed at column 1: the group name has no closing >"},
    };
    // Every case rewrites the same job. The reason may appear on either stream. Since no earlier
    // step uploaded anything, Remote() must still be "(none)".
    for (const auto& c : cases) {
        WriteJob("page", c.rules);
        const ProgramRun run = Run({"--run-once", "--job", "page"});
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err << run.out;
        EXPECT_NE((run.out + run.err).find(c.reasonPart), std::string::npos) << c.name << "\n"
                                                                             << run.out << run.err;
        EXPECT_FALSE(Written()) << c.name;
        EXPECT_EQ(Remote(), "(none)") << c.name;
    }
    // A settings file refuses a malformed further rule alike.
    WriteFile(site / "Setting.ini", Settings("SREPLACE=a\r\nSREPLACE2=[z-a]\r\n"));
    const ProgramRun settings = Run({"--run-once", "--settings", site / "Setting.ini"});
    EXPECT_EQ(settings.status, 2) << settings.err;
    EXPECT_NE(settings.err.find("rule 2 (\"[z-a]\") is malformed at column 2"), std::string::npos)
        << settings.err;
    EXPECT_FALSE(Written());
}

TEST_F(RulesProgramTest, AStoredSettingsFileKeepsItsReadingAndWarns) {
    // Rule 1 here is malformed in the same way as the job case above, yet read from a stored
    // settings file it runs, exits 0 and only warns.
    WriteFile(site / "Setting.ini",
              Settings("SREPLACE=(?<y\\d{4}\r\nTREPLACE=2026\r\nREPLACETIME=ALL\r\n"));
    const ProgramRun run = Run({"--run-once", "--settings", site / "Setting.ini"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Completed\n");
    const std::string warning =
        "Warning: the pattern of rule 1 (\"(?<y\\d{4}\") is malformed at column 1";
    EXPECT_NE(run.err.find(warning), std::string::npos) << run.err;
    // The run log quotes the line, its quotes and backslashes escaped.
    const std::string log = ReadFile(home / "state/tidewell/tidewell.log");
    EXPECT_NE(log.find("note=\"Warning: the pattern of rule 1 "), std::string::npos) << log;
    EXPECT_NE(log.find("is malformed at column 1: the group name has no closing >"),
              std::string::npos)
        << log;
    // The uploaded page equals what the replacement stage makes of the page with this pattern,
    // replacement and mode, so the file's reading is kept unchanged.
    EXPECT_EQ(Remote(), RunReplacementStage(kPage, "(?<y\\d{4}", "2026", "ALL"));
}

TEST_F(RulesProgramTest, ADryRunWritesNothingAndItsDiffTurnsThePublishedPageIntoTheNewOne) {
    // Rule 1 finds both occurrences of 2019. The report for rule 2 shows 1 replacement and a "Read
    // differently" finding at column 1. Rule 3 is turned off by ENABLED3=0 and is reported as
    // disabled.
    const std::string rules =
        "SREPLACE=2019\r\nTREPLACE=2020\r\nREPLACETIME=ALL\r\nSREPLACE2=\\h\r\nTREPLACE2=-\r\n"
        "SREPLACE3=old\r\nTREPLACE3=fresh\r\nENABLED3=0\r\n";
    WriteFile(site / "Setting.ini", Settings(rules));
    // Nothing published yet: the diff comes from nothing.
    const ProgramRun first = Run({"--run-once", "--dry-run", "--settings", site / "Setting.ini"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("Rule 1 (\"2019\"): 2 replacements\n"), std::string::npos)
        << first.out;
    EXPECT_NE(first.out.find("Rule 2 (\"\\h\"): 1 replacement\n  Read differently at column 1"),
              std::string::npos)
        << first.out;
    EXPECT_NE(first.out.find("Rule 3 (\"old\"): disabled\n"), std::string::npos) << first.out;
    // With nothing on the server yet, the diff is taken against /dev/null.
    EXPECT_NE(first.out.find("--- /dev/null\n"), std::string::npos) << first.out;
    EXPECT_FALSE(Written());
    EXPECT_EQ(Remote(), "(none)");

    // A real run publishes the page. The source then gains a last line with no line feed, and a
    // fourth rule is added, so the next dry run has changes to show against the published page.
    ASSERT_EQ(Run({"--run-once", "--settings", site / "Setting.ini"}).status, 0);
    const std::string published = Remote();
    WriteFile(site / "page.html", std::string(kPage) + "<p>2019 again</p>\nno line feed");
    WriteFile(site / "Setting.ini", Settings(rules + "SREPLACE4=Tide\r\nTREPLACE4=Wave\r\n"));
    const ProgramRun dry = Run({"--run-once", "--dry-run", "--settings", site / "Setting.ini"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_NE(dry.out.find("Compared with the page last published (version 1"), std::string::npos)
        << dry.out;
    // The dry run leaves both the upload and the local output copy as they were published.
    EXPECT_EQ(Remote(), published);
    EXPECT_EQ(ReadFile(site / "out/page.html"), published);

    // patch turns the published page into the page the run would publish.
    WriteFile(site / "patched.html", published);
    WriteFile(site / "dry-run.out", dry.out);
    // patch is given the whole output, report lines included, and must apply it cleanly to a copy
    // of the published page.
    const ProgramRun patched = RunProgramCapturing(
        {"/usr/bin/patch", "--quiet", site / "patched.html", "-i", site / "dry-run.out"});
    EXPECT_EQ(patched.status, 0) << patched.out << patched.err << dry.out;
    // The real run that follows must upload exactly what patch produced.
    ASSERT_EQ(Run({"--run-once", "--settings", site / "Setting.ini"}).status, 0);
    EXPECT_EQ(ReadFile(site / "patched.html"), Remote());

    // Exit statuses: a rule that fails, a malformed job, an unknown job.
    WriteJob("failing", "SREPLACE=nowhere\r\nMUSTMATCH=1\r\n");
    WriteJob("broken", "SREPLACE=a\r\nSREPLACE2=\\d{4\r\n");
    // A rule failing while running exits 1. A malformed pattern and an unknown job name both exit
    // 2.
    const struct {
        const char* job;
        int status;
        const char* part;
    } statuses[] = {
        {"failing", 1, "must match but found nothing"},
        {"broken", 2, "rule 2 (\"\\d{4\") is malformed at column 3"},
        {"nobody", 2, "there is no job"},
    };
    for (const auto& c : statuses) {
        const ProgramRun run = Run({"--run-once", "--dry-run", "--job", c.job});
        EXPECT_EQ(run.status, c.status) << c.job << "\n" << run.out << run.err;
        EXPECT_NE((run.out + run.err).find(c.part), std::string::npos) << run.out << run.err;
    }
    // Over all jobs, the exit status is the worst of the pages: the failing job's 1 and the broken
    // job's 2 give 2. The failing page is still named in the output.
    const ProgramRun all = Run({"--run-once", "--dry-run", "--all-jobs"});
    EXPECT_EQ(all.status, 2) << all.out << all.err;
    EXPECT_NE(all.out.find("Page \"failing\""), std::string::npos) << all.out;
}

TEST_F(RulesProgramTest, ADryRunInJsonGivesOneObjectPerPageWithEachRuleAndTheDiff) {
    WriteFile(site / "Setting.ini",
              Settings("SREPLACE=2019\r\nTREPLACE=2020\r\nREPLACETIME=ALL\r\nSREPLACE2=\\h\r\n"
                       "TREPLACE2=-\r\n"));
    const ProgramRun dry =
        Run({"--run-once", "--dry-run", "--json", "--settings", site / "Setting.ini"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    // A run from a settings file prints a single JSON object. Its job is null because it comes
    // from no job.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(dry.out));
    ASSERT_TRUE(document.isObject()) << dry.out;
    const QJsonObject page = document.object();
    EXPECT_TRUE(page["job"].isNull());
    EXPECT_TRUE(page["dry_run"].toBool());
    EXPECT_EQ(page["outcome"].toString(), "Completed");
    EXPECT_TRUE(page["changed"].toBool());
    const QJsonArray rules = page["rules"].toArray();
    ASSERT_EQ(rules.size(), 2) << dry.out;
    // Two replacements again, from the two occurrences of 2019 in the page.
    EXPECT_EQ(rules[0].toObject()["replacements"].toInt(), 2);
    EXPECT_EQ(rules[1].toObject()["findings"].toArray()[0].toObject()["kind"].toString(),
              "read differently");
    EXPECT_TRUE(page["diff"].toString().startsWith("--- /dev/null\n")) << dry.out;
    EXPECT_FALSE(Written());
    EXPECT_EQ(Remote(), "(none)");

    // Jobs that cannot run: one object each, with the reason, and the worst page's exit status.
    WriteJob("failing", "SREPLACE=nowhere\r\nMUSTMATCH=1\r\n");
    WriteJob("broken", "SREPLACE=a\r\nSREPLACE2=\\d{4\r\n");
    const ProgramRun all = Run({"--run-once", "--dry-run", "--json", "--all-jobs"});
    EXPECT_EQ(all.status, 2) << all.out << all.err;
    std::map<std::string, QJsonObject> byJob;
    // With --all-jobs, each line is one JSON object. They are keyed here by job name, so a
    // repeated name would overwrite an entry and the size check would fail.
    for (const QByteArray& line : QByteArray::fromStdString(all.out).trimmed().split('\n')) {
        const QJsonDocument parsed = QJsonDocument::fromJson(line);
        ASSERT_TRUE(parsed.isObject()) << line.toStdString();
        byJob[parsed.object()["job"].toString().toStdString()] = parsed.object();
    }
    ASSERT_EQ(byJob.size(), 2u) << all.out;
    EXPECT_EQ(byJob["failing"]["outcome"].toString(), "Error");
    EXPECT_TRUE(byJob["failing"]["reason"].toString().contains("must match but found nothing"));
    EXPECT_EQ(byJob["broken"]["outcome"].toString(), "Error");
    EXPECT_TRUE(byJob["broken"]["reason"].toString().contains("malformed at column 3"));
}

}  // namespace
