// The rules in a settings file: a file with the Replace fields alone reads, runs and is saved
// as it always was; further rules round-trip through job files and the window; values that are
// none are refused with the key.

#include "workflow/rewrite_rule.h"

#include <filesystem>

#include "platform/file_exception.h"
#include "platform/profile.h"
#include "tests/workflow/workflow_fixture.h"
#include "ui/rules_dialog.h"
#include "workflow/job_folder.h"
#include "workflow/settings_file.h"

namespace {

/// A settings file as the window wrote it before rules existed, byte for byte, with a
/// malformed pattern that stored files may rely on.
const char* const kStoredSettings =
    "[Setting]\r\n"
    "Source=/web/index.htm\r\n"
    "Target=/out\r\n"
    "HOUR=3\r\n"
    "MINUTE=0\r\n"
    "SECOND=0\r\n"
    "SREPLACE=(?<y\\d{4}\r\n"
    "TREPLACE=2026\r\n"
    "REPLACETIME=ALL\r\n"
    "FTPUSER=web\r\n"
    "FTPS=127.0.0.1\r\n"
    "FTPDIR=www\r\n"
    "REPLACE=1\r\n"
    "MODE=Daily\r\n";

// Fixture that adds the path Setting.ini in the shared work folder; the first test writes that
// file and expects the window's Read Setting and Save Setting buttons to use the same one.
class RewriteRuleTest : public WorkflowTest {
protected:
    std::string SettingsFile() const { return work / "Setting.ini"; }
};

// Sets all six rule fields explicitly, so a round trip through a file is checked for flags,
// mustMatch and enabled as well as pattern and replacement.
RewriteRule MakeRule(const char* pattern, const char* replacement, const char* mode,
                     const char* flags, bool mustMatch, bool enabled) {
    RewriteRule rule;
    rule.pattern = pattern;
    rule.replacement = replacement;
    rule.mode = mode;
    rule.flags = flags;
    rule.mustMatch = mustMatch;
    rule.enabled = enabled;
    return rule;
}

// Compares element by element and in order, since rules run in sequence and the same rules in
// another order make another list; only these six fields are compared, so any other RewriteRule
// field is ignored here.
bool SameRules(const std::vector<RewriteRule>& a, const std::vector<RewriteRule>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].pattern != b[i].pattern || a[i].replacement != b[i].replacement ||
            a[i].mode != b[i].mode || a[i].flags != b[i].flags ||
            a[i].mustMatch != b[i].mustMatch || a[i].enabled != b[i].enabled) {
            return false;
        }
    }
    return true;
}

// A stored file with only the unnumbered keys reads as a single rule, with REPLACETIME becoming
// the mode and no flags. Storing further rules then changes none of its bytes, CRLF line ends and
// key order included.
TEST_F(RewriteRuleTest, AStoredFileWithOneRuleReadsAndIsSavedByteForByte) {
    WriteFile(SettingsFile(), kStoredSettings);
    const JobSettings settings = ReadJobSettings(SettingsFile());
    const std::vector<RewriteRule> rules = RulesOf(settings);
    ASSERT_EQ(rules.size(), 1u);
    // The malformed pattern is read as it stands: reading settings keeps it rather than refusing
    // the file.
    EXPECT_EQ(rules[0].pattern, "(?<y\\d{4}");
    EXPECT_EQ(rules[0].mode, "ALL");
    EXPECT_EQ(rules[0].flags, "");
    EXPECT_FALSE(rules[0].mustMatch);

    CProfileDocument document = CProfileDocument::Load(SettingsFile());
    // With one rule there is nothing further to store, so the loaded document's text must stay
    // exactly the stored one, with no FLAGS, MUSTMATCH or numbered keys added.
    StoreFurtherRules(document, settings);
    EXPECT_EQ(document.ToText(), kStoredSettings);

    // Through the window: Read Setting, then Save Setting, which asks about the malformed
    // pattern first.
    std::vector<std::string> asked;
    // The hook answers yes so the save goes on, and it records each question. The previous hook is
    // returned and put back afterwards so later tests see the usual one.
    const RulesQuestion previous = SetRulesQuestion([&asked](const std::string& question) {
        asked.push_back(question);
        return true;
    });
    Click(IDC_READ_SETTING);
    Click(IDC_SAVE_SETTING);
    SetRulesQuestion(previous);
    // Exactly one question: the malformed pattern asks once, and anything more would mean another
    // part of the file was flagged.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(ReadFile(SettingsFile()), kStoredSettings);
}

TEST_F(RewriteRuleTest, FurtherRulesRoundTripAndRemovedOnesLeaveNoKeys) {
    // Rule 1 is stored under unnumbered keys and rules 2 and 3 under keys ending in 2 and 3. Rule
    // 3 is disabled, so its enabled state must survive the trip too.
    const std::vector<RewriteRule> rules = {
        MakeRule("a(b)", "$1", "ALL", "i", true, true),
        MakeRule("^x", "%{utc:%Y}", "Once", "ms", false, true),
        MakeRule("y", "z", "ALL", "x", true, false),
    };
    JobSettings settings;
    settings.sourcePath = "/web/index.htm";
    settings.targetDirectory = "/out";
    settings.ftpUser = "web";
    settings.ftpServer = "127.0.0.1";
    settings.ftpDirectory = "www";
    settings.replaceEnabled = 1;
    SetRules(settings, rules);
    const std::string folder = work / "jobs";
    WriteJobFile(folder, "prices", settings, JobSchedule(), true);
    const std::string text = ReadFile(JobFilePath(folder, "prices"));
    // ENABLED=1 is rule 1's own key. That is why a stored file holding only the unnumbered keys is
    // read as a one-rule file.
    for (const char* line :
         {"SREPLACE=a(b)\r\n", "FLAGS=i\r\n", "MUSTMATCH=1\r\n", "SREPLACE2=^x\r\n",
          "TREPLACE2=%{utc:%Y}\r\n", "REPLACETIME2=Once\r\n", "FLAGS2=ms\r\n", "MUSTMATCH2=0\r\n",
          "ENABLED2=1\r\n", "SREPLACE3=y\r\n", "ENABLED3=0\r\n", "ENABLED=1\r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    // Reading back must give no error and the same three rules, including rule 2's Once mode and
    // rule 3's disabled state.
    const JobFile job = ReadJobFile(JobFilePath(folder, "prices"));
    ASSERT_TRUE(job.error.empty()) << job.error;
    EXPECT_TRUE(SameRules(RulesOf(job.settings), rules));

    // Down to one rule: the further rules' keys go, rule 1's stay.
    SetRules(settings, {rules[0]});
    WriteJobFile(folder, "prices", settings, JobSchedule(), true);
    const std::string shorter = ReadFile(JobFilePath(folder, "prices"));
    EXPECT_EQ(shorter.find("REPLACE2"), std::string::npos) << shorter;
    EXPECT_EQ(shorter.find("ENABLED3"), std::string::npos) << shorter;
    EXPECT_NE(shorter.find("FLAGS=i\r\n"), std::string::npos) << shorter;

    // The window keeps the further rules of a file it reads, and saves them back.
    SetRules(settings, rules);
    WriteJobFile(folder, "prices", settings, JobSchedule(), true);
    // The job file is opened in the window and then deleted, so the saved file can only hold what
    // the window kept from the open.
    dialog->OpenJob(JobFilePath(folder, "prices"));
    std::filesystem::remove(JobFilePath(folder, "prices"));
    Click(IDC_SAVE_SETTING);
    SetSettingsFile("");
    // All three rules come back, so the window carried rules 2 and 3 from opening the job to
    // saving it.
    EXPECT_TRUE(SameRules(RulesOf(ReadJobSettings(JobFilePath(folder, "prices"))), rules));
}

// Each case gives a value its key does not allow: a flag letter outside the set, an upper-case I,
// yes for a boolean, 2 for enabled, and an empty value. Reading must throw a CFileException whose
// description names the exact key, numbered for rule 2.
TEST_F(RewriteRuleTest, ValuesThatAreNoneAreRefusedWithTheirKey) {
    const struct {
        const char* lines;
        const char* key;
    } cases[] = {
        {"FLAGS=ig\r\n", "FLAGS"},
        {"MUSTMATCH=yes\r\n", "MUSTMATCH"},
        {"SREPLACE2=a\r\nFLAGS2=I\r\n", "FLAGS2"},
        {"SREPLACE2=a\r\nENABLED2=2\r\n", "ENABLED2"},
        {"SREPLACE2=a\r\nMUSTMATCH2=\r\n", "MUSTMATCH2"},
    };
    for (const auto& c : cases) {
        // The rule-2 cases give SREPLACE2 as well, so the bad value belongs to a rule that has a
        // pattern.
        WriteFile(SettingsFile(), std::string("[Setting]\r\nSource=/s\r\n") + c.lines);
        try {
            ReadJobSettings(SettingsFile());
            // This is reached only when reading did not throw for a value it should refuse.
            ADD_FAILURE() << c.lines;
        } catch (const CFileException& error) {
            EXPECT_NE(error.Describe().find(c.key), std::string::npos) << error.Describe();
        }
    }
}

// Reading a job file checks the pattern of each applied rule, and the column is counted from 1: in
// \d{4,2} the brace is the third character, hence column 3. A malformed pattern of a disabled
// rule, or of any rule while REPLACE=0, is accepted, and so is \h+. REPLACE may come after
// SREPLACE, as the fifth case shows.
TEST_F(RewriteRuleTest, AJobFileRefusesAMalformedPatternOfAnyAppliedRule) {
    const std::string folder = work / "jobs";
    std::filesystem::create_directories(folder);
    const struct {
        const char* extra;
        const char* errorPart;
    } cases[] = {
        {"REPLACE=1\r\nSREPLACE=(?<y\\d{4}\r\n",
         "rule 1 (\"(?<y\\d{4}\") is malformed at column 1"},
        {"REPLACE=1\r\nSREPLACE=a\r\nSREPLACE2=\\d{4,2}\r\n",
         "rule 2 (\"\\d{4,2}\") is malformed at column 3"},
        {"REPLACE=1\r\nSREPLACE=a\r\nSREPLACE2=ok\r\nSREPLACE3=[z-a]\r\n", "rule 3"},
        {"REPLACE=1\r\nSREPLACE=a\r\nSREPLACE2=[z-a]\r\nENABLED2=0\r\n", nullptr},
        {"SREPLACE=[z-a\r\nREPLACE=0\r\n", nullptr},
        {"REPLACE=1\r\nSREPLACE=\\h+\r\n", nullptr},
    };
    for (const auto& c : cases) {
        // Every case overwrites the same job file, so each read sees only that case's keys.
        const std::string path = JobFilePath(folder, "page");
        WriteFile(path, std::string("[Setting]\r\nSource=/s\r\nTarget=/t\r\n"
                                    "FTPUSER=u\r\nFTPS=h\r\nFTPDIR=d\r\n") +
                            c.extra);
        const JobFile job = ReadJobFile(path);
        if (c.errorPart == nullptr) {
            EXPECT_EQ(job.error, "") << c.extra;
        } else {
            EXPECT_NE(job.error.find(c.errorPart), std::string::npos) << job.error;
        }
    }
}

}  // namespace
