// A page's rules: each case is run by the rules and by perl with the same substitutions, and
// the two pages must be the same. Values come from a fixed clock, a chosen environment variable,
// a snippet file and a source time set by the test.

#include "workflow/rule_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <string>
#include <vector>

#include "support/environment_scope.h"
#include "support/run_program.h"
#include "support/temporary_directory.h"

namespace {

/// 2026-12-13 03:04:05 UTC.
constexpr std::time_t kRunStart = 1797131045;
/// 2025-06-30 12:00:00 UTC: the source's modification time.
constexpr std::time_t kSourceTime = 1751284800;

// Each line serves some cases: a date, an upper-case P for the caseless flag, a line starting with
// line for the m flag, a literal $5, and b and i tags.
const char* const kPage =
    "<p>Updated 2019-01-02</p>\n"
    "<P>Footer (c) 2019</P>\n"
    "line two\n"
    "<b>x</b> costs $5\n"
    "<i>y</i>\n";

// Mode defaults to ALL with no flags. enabled and mustMatch are left at RewriteRule's defaults,
// and the cases rely on a default rule being enabled.
RewriteRule Rule(const char* pattern, const char* replacement, const char* mode = "ALL",
                 const char* flags = "") {
    RewriteRule rule;
    rule.pattern = pattern;
    rule.replacement = replacement;
    rule.mode = mode;
    rule.flags = flags;
    return rule;
}

// Takes the rule by value, so the caller's rule stays enabled.
RewriteRule Disabled(RewriteRule rule) {
    rule.enabled = false;
    return rule;
}

/// The page perl's `program` makes of `text`, run over the whole text at once.
std::string Perl(const std::string& program, const std::string& text,
                 const std::vector<std::string>& environment) {
    // -0777 reads the whole input as one record, so ^ without the m flag and \A match only at the
    // page's start, as in the rules. -MPOSIX provides strftime, and -p prints the rewritten
    // record.
    ProgramOptions options;
    options.environment = environment;
    options.input = text;
    const ProgramRun run =
        RunProgramCapturing({"/usr/bin/perl", "-0777", "-MPOSIX", "-pe", program}, options);
    // A failing perl program fails the test, but its output is still returned for the comparison's
    // message.
    EXPECT_EQ(run.status, 0) << program << "\n" << run.err;
    return run.out;
}

class RuleRunTest : public testing::Test {
protected:
    TemporaryDirectory directory;
    /// Destroyed after the zone below: the C library reads TZ again once it is restored.
    struct ZoneReset {
        ~ZoneReset() { ::tzset(); }
    } zoneReset;
    // XST-3 is a POSIX zone three hours ahead of UTC with no daylight saving, so local and UTC
    // dates differ while this process and perl still agree on local time.
    EnvironmentVariableScope zone{"TZ", "XST-3"};
    // The value holds $1 and $&, so a rule that inserts it must show it as text rather than as
    // group references.
    EnvironmentVariableScope value{"TIDEWELL_RULE_VALUE", "a$1b $& c"};

    // tzset makes the zone take effect before any local time is formatted. The snippet also holds
    // $1 and %{job}, which must come out literally. The page file's modification time is set to
    // kSourceTime.
    void SetUp() override {
        ::tzset();
        WriteFile(directory / "snippet.html", "<em>news $1 of %{job}</em>\n");
        WriteFile(directory / "page.html", kPage);
        const struct utimbuf times = {kSourceTime, kSourceTime};
        ::utime((directory / "page.html").c_str(), &times);
    }

    // Relative %{file:...} names are looked up in fileFolder, as the snippet cases expect, while
    // runStart and sourceModified feed the date values.
    ValueSources Sources() const {
        ValueSources sources;
        sources.runStart = kRunStart;
        sources.sourceModified = kSourceTime;
        sources.job = "prices";
        sources.fileFolder = directory.path();
        return sources;
    }

    // The same zone and variable, plus the snippet path and both times that the perl prelude
    // reads, so both sides format the same values.
    std::vector<std::string> PerlEnvironment() const {
        return {"TZ=XST-3",
                "TIDEWELL_RULE_VALUE=a$1b $& c",
                "SNIPPET=" + (directory / "snippet.html"),
                "RUN_START=" + std::to_string(kRunStart),
                "SOURCE_TIME=" + std::to_string(kSourceTime),
                "PATH=/usr/bin:/bin"};
    }
};

TEST_F(RuleRunTest, RuleListsGiveThePagePerlGivesWithTheSameSubstitutions) {
    // perl: $t is the run's start, $m the source's time, $s the snippet's content.
    const std::string prelude =
        "BEGIN { $t = $ENV{RUN_START}; $m = $ENV{SOURCE_TIME}; "
        "open my $f, '<', $ENV{SNIPPET} or die; local $/; $s = <$f>; } ";
    // Each perl program is the hand translation of its rules. Once drops /g, and the flags become
    // perl modifiers. utc and date become strftime over gmtime and localtime of the run's start,
    // and mtime becomes localtime of the source time. %% before { gives %{, and $$ gives a single
    // $.
    const struct {
        const char* name;
        std::vector<RewriteRule> rules;
        const char* perl;
    } cases[] = {
        {"each rule works on the one before's result",
         {Rule("2019", "2020"), Rule("2020-01", "X", "Once")},
         "s/2019/2020/g; s/2020-01/X/;"},
        {"the other order gives another page",
         {Rule("2020-01", "X", "Once"), Rule("2019", "2020")},
         "s/2020-01/X/; s/2019/2020/g;"},
        {"once against all",
         {Rule("<(\\w)>", "[$1]", "Once"), Rule("</(\\w)>", "[/$1]")},
         "s/<(\\w)>/[$1]/; s/<\\/(\\w)>/[\\/$1]/g;"},
        {"caseless", {Rule("<p>", "<q>", "ALL", "i")}, "s/<p>/<q>/gi;"},
        {"line anchors",
         {Rule("^line", "L", "ALL", "m"), Rule("^<", "{", "ALL")},
         "s/^line/L/gm; s/\\A</{/g;"},
        {"dot matches a line feed",
         {Rule("Updated.*two", "U", "Once", "s")},
         "s/Updated.*two/U/s;"},
        {"free spacing",
         {Rule("\\d{4} - \\d{2}  # year and month", "D", "ALL", "x")},
         "s/\\d{4} - \\d{2}  # year and month/D/gx;"},
        {"a disabled rule changes nothing",
         {Disabled(Rule("x", "y")), Rule("b>", "B>")},
         "s/b>/B>/g;"},
        {"dates of the run in UTC and local time",
         {Rule("\\d{4}-\\d{2}-\\d{2}", "%{utc:%Y-%m-%d %H:%M:%S}"),
          Rule("\\(c\\) \\d{4}", "(c) %{date:%Y}")},
         "s/\\d{4}-\\d{2}-\\d{2}/strftime('%Y-%m-%d %H:%M:%S', gmtime($t))/ge; "
         "s/\\(c\\) \\d{4}/'(c) ' . strftime('%Y', localtime($t))/ge;"},
        {"the source's time and the job's name",
         {Rule("line two", "%{job} of %{mtime:%d %b %Y}")},
         "s/line two/'prices of ' . strftime('%d %b %Y', localtime($m))/ge;"},
        {"an environment variable stays text, $ and all",
         {Rule("(<b>)x", "$1%{env:TIDEWELL_RULE_VALUE}")},
         "s/(<b>)x/$1$ENV{TIDEWELL_RULE_VALUE}/g;"},
        {"a snippet file, whole and as text",
         {Rule("<i>y</i>\\n", "%{file:snippet.html}")},
         "s/<i>y<\\/i>\\n/$s/g;"},
        {"%%{ and a lone % are themselves",
         {Rule("\\$5", "100% %%{job} $$")},
         "s/\\$5/100% %{job} \\$/g;"},
        {"a chain that grows the page, shrinks it, finds nothing and grows it again",
         {Rule("[a-z]", "$&$&$&"), Rule("([a-z])\\1\\1", "$1"), Rule("nowhere", "x"),
          Rule("\\d", "<$&>"), Rule("<(\\d)>", "$1"), Rule("e", "E"), Rule("\\n", "\r\n")},
         "s/[a-z]/$&$&$&/g; s/([a-z])\\1\\1/$1/g; s/nowhere/x/g; s/\\d/<$&>/g; "
         "s/<(\\d)>/$1/g; s/e/E/g; s/\\n/\\r\\n/g;"},
        {"three rules: a date, a snippet, a plain one",
         {Rule("2019-01-02", "%{utc:%Y-%m-%d}"), Rule("<i>y</i>", "%{file:snippet.html}"),
          Rule("costs", "is")},
         "s/2019-01-02/strftime('%Y-%m-%d', gmtime($t))/ge; s/<i>y<\\/i>/$s/g; s/costs/is/g;"},
    };
    for (const auto& c : cases) {
        // outcome.rules has one entry per rule in the list, disabled rules included, as the
        // disabled case's count shows.
        const RulesOutcome outcome = RunRules(kPage, c.rules, Sources());
        ASSERT_FALSE(outcome.Failed()) << c.name << ": " << outcome.failure;
        EXPECT_EQ(outcome.text, Perl(prelude + c.perl, kPage, PerlEnvironment())) << c.name;
        EXPECT_EQ(outcome.rules.size(), c.rules.size()) << c.name;

        // Into a file, the same page and counts.
        const std::string target = directory / "out.html";
        // Writing to a file must give the same bytes and counts as the in-memory run, so bytes
        // equals the rewritten text's length.
        const RulesOutcome written = RunRulesIntoFile(kPage, c.rules, Sources(), target, {});
        ASSERT_FALSE(written.Failed()) << c.name;
        EXPECT_EQ(ReadFile(target), outcome.text) << c.name;
        EXPECT_EQ(written.bytes, outcome.text.size()) << c.name;
        EXPECT_EQ(written.replacements, outcome.replacements) << c.name;
    }
}

// Against kPage: 2019 occurs twice, while the disabled rule counts 0 even though p occurs. A rule
// that finds nothing still counts as applied. < occurs in the four tag pairs, giving 8. Numbers
// start at 1, and the total of 10 excludes the disabled rule.
TEST_F(RuleRunTest, EachRuleCountsItsOwnReplacements) {
    const RulesOutcome outcome = RunRules(
        kPage,
        {Rule("2019", "2020"), Disabled(Rule("p", "q")), Rule("nothing", "x"), Rule("<", "[")},
        Sources());
    ASSERT_FALSE(outcome.Failed()) << outcome.failure;
    ASSERT_EQ(outcome.rules.size(), 4u);
    const int counts[] = {2, 0, 0, 8};
    const bool applied[] = {true, false, true, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(outcome.rules[i].number, i + 1);
        EXPECT_EQ(outcome.rules[i].replacements, counts[i]) << i;
        EXPECT_EQ(outcome.rules[i].applied, applied[i]) << i;
    }
    EXPECT_EQ(outcome.replacements, 10);
}

TEST_F(RuleRunTest, ARuleThatCannotRunFailsThePageAndWritesNothing) {
    RewriteRule mustMatch = Rule("nowhere", "x");
    mustMatch.mustMatch = true;
    RewriteRule matches = Rule("2019", "2020");
    matches.mustMatch = true;
    ::mkfifo((directory / "pipe").c_str(), 0600);
    const struct {
        const char* name;
        std::vector<RewriteRule> rules;
        const char* failurePart;
    } cases[] = {
        {"a must-match rule that finds nothing",
         {Rule("2019", "2020"), mustMatch},
         "rule 2 (\"nowhere\") must match but found nothing"},
        {"a must-match rule that finds nothing after rules that rewrote the page",
         {Rule("2019", "2020"), Rule("<", "["), Rule("\\d", "#"), Rule("x", "xx"), mustMatch},
         "rule 5 (\"nowhere\") must match but found nothing"},
        {"a must-match rule that finds nothing, last and alone",
         {mustMatch},
         "rule 1 (\"nowhere\") must match"},
        {"a missing snippet",
         {matches, Rule("x", "%{file:missing.html}")},
         "missing.html\" of %{file:...} cannot be read: No such file or directory"},
        {"a snippet that is no regular file", {Rule("x", "%{file:pipe}")}, "not a regular file"},
        {"an unset variable",
         {Rule("x", "%{env:TIDEWELL_NOT_SET_ANYWHERE}")},
         "%{env:TIDEWELL_NOT_SET_ANYWHERE}: the environment variable is not set"},
        {"an unknown name", {Rule("x", "%{year}")}, "%{year} is no value"},
        {"a value left open", {Rule("x", "%{date:%Y")}, "has no closing }"},
        {"a date without its format", {Rule("x", "%{date}")}, "%{date} is no value"},
    };
    const std::string target = directory / "out.html";
    for (const auto& c : cases) {
        // The target holds known text before each case, so a partial or complete write would show.
        WriteFile(target, "previous");
        const RulesOutcome written = RunRulesIntoFile(kPage, c.rules, Sources(), target, {});
        EXPECT_TRUE(written.Failed()) << c.name;
        EXPECT_NE(written.failure.find(c.failurePart), std::string::npos)
            << c.name << ": " << written.failure;
        EXPECT_NE(written.failure.find("nothing was written or uploaded"), std::string::npos)
            << written.failure;
        // A failure leaves the target as it was, and written stays false.
        EXPECT_EQ(ReadFile(target), "previous") << c.name;
        EXPECT_FALSE(written.written) << c.name;

        // In memory the failure reads the same and the text is the unchanged page, not the result
        // of the rules that ran before the failing one.
        const RulesOutcome inMemory = RunRules(kPage, c.rules, Sources());
        EXPECT_EQ(inMemory.failure, written.failure) << c.name;
        EXPECT_EQ(inMemory.text, kPage) << c.name;
    }
}

TEST_F(RuleRunTest, ALargePageGivesThePagePerlGives) {
    // A page of several megabytes goes through the rules in strings kept from rule to rule;
    // its bytes are the ones perl makes, in memory and in the file.
    std::string page;
    // Lines are added until the page reaches 9 << 20 bytes, that is 9 × 1 048 576 = 9 437 184
    // bytes or more.
    for (int line = 0; page.size() < (9u << 20); ++line) {
        page += "<p class=\"c" + std::to_string(line % 97) + "\">item " + std::to_string(line) +
                " on 2019-01-02 <b>now</b></p>\n";
    }
    const std::vector<RewriteRule> rules = {Rule("class=\"([^\"]*)\"", "class=\"x-$1\""),
                                            Rule("<b>", "<strong>"), Rule("</b>", "</strong>"),
                                            Rule("(\\d{4})-(\\d{2})-(\\d{2})", "$3.$2.$1"),
                                            Rule("item 1(\\d*)", "entry $1")};
    const std::string expected = Perl(
        "s/class=\"([^\"]*)\"/class=\"x-$1\"/g; s/<b>/<strong>/g; s/<\\/b>/<\\/strong>/g; "
        "s/(\\d{4})-(\\d{2})-(\\d{2})/$3.$2.$1/g; s/item 1(\\d*)/entry $1/g;",
        page, {"PATH=/usr/bin:/bin"});
    const RulesOutcome outcome = RunRules(page, rules, Sources());
    ASSERT_FALSE(outcome.Failed()) << outcome.failure;
    // Compared with == inside EXPECT_TRUE, so a mismatch reports one line instead of printing
    // megabytes.
    EXPECT_TRUE(outcome.text == expected) << "the rewritten page differs from perl's";
    const std::string target = directory / "large.html";
    const RulesOutcome written = RunRulesIntoFile(page, rules, Sources(), target, {});
    ASSERT_FALSE(written.Failed()) << written.failure;
    EXPECT_TRUE(ReadFile(target) == expected) << "the written page differs from perl's";
    EXPECT_EQ(written.replacements, outcome.replacements);
}

// A snippet one byte over kMaxSnippetBytes is refused with a message containing larger than. One
// of exactly kMaxSnippetBytes is inserted whole, so the bound is inclusive.
TEST_F(RuleRunTest, ASnippetLargerThanTheBoundIsRefused) {
    WriteFile(directory / "huge.html", std::string(kMaxSnippetBytes + 1, 'h'));
    WriteFile(directory / "fits.html", std::string(kMaxSnippetBytes, 'f'));
    const RulesOutcome huge = RunRules("x", {Rule("x", "%{file:huge.html}")}, Sources());
    EXPECT_NE(huge.failure.find("larger than"), std::string::npos) << huge.failure;
    const RulesOutcome fits = RunRules(
        "x", {Rule("x", ("%{file:" + (directory / "fits.html") + "}").c_str())}, Sources());
    EXPECT_EQ(fits.text, std::string(kMaxSnippetBytes, 'f')) << fits.failure;
}

}  // namespace
