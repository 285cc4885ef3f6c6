// The findings of a pattern: each malformed construct with its position and the reading the
// engine gives it, each construct Perl and PCRE2 read differently, and patterns that hold none.
// The "pcre2" column says what PCRE2 10.42 does with the pattern (checked by hand with its
// pcre2test): refuses it, or reads it another way.

#include "regex/pattern_findings.h"

#include <gtest/gtest.h>

#include <string>

#include "regex/regex.h"
#include "tests/regex/support/random_pattern.h"

namespace {

// One expected first finding for a pattern. problem and reading are looked for as substrings of
// the finding's texts, so a case only needs a telling fragment of each.
struct FindingCase {
    const char* pattern;
    // Passed unchanged to FindPatternFindings; every case in this file uses 0.
    int flags;
    FindingKind kind;
    // Zero-based offset where the construct begins. In "ab)cd" the stray ) is at 2, and
    // DescribeFinding shows it as column 3, one past the offset.
    int position;
    /// A part of the finding's problem.
    const char* problem;
    /// A part of its reading.
    const char* reading;
    const char* pcre2;
};

// One DescribeFinding line per finding. It is added to every failure message so that a failing
// case shows the whole list, not just the first finding.
std::string Listed(const std::vector<PatternFinding>& findings) {
    std::string text;
    for (const PatternFinding& finding : findings) {
        text += DescribeFinding(finding) + "\n";
    }
    return text;
}

/// The first finding of the case's pattern is the case's; a pattern with a malformed finding
/// among its findings is one whose case is malformed, and only then.
void ExpectFirstFinding(const FindingCase& c) {
    const std::vector<PatternFinding> findings = FindPatternFindings(c.pattern, c.flags);
    // The fatal assertion ends the helper before front() is called on an empty list.
    ASSERT_FALSE(findings.empty()) << c.pattern;
    // HasMalformedFinding looks at every finding, not just the first. A ReadDifferently case
    // therefore also fails when any later finding is malformed.
    EXPECT_EQ(HasMalformedFinding(findings), c.kind == FindingKind::Malformed) << c.pattern << "\n"
                                                                               << Listed(findings);
    const PatternFinding& first = findings.front();
    EXPECT_EQ(first.kind, c.kind) << c.pattern << "\n" << Listed(findings);
    EXPECT_EQ(first.position, c.position) << c.pattern << "\n" << Listed(findings);
    // The problem and reading fragments only have to occur somewhere in the finding's texts.
    EXPECT_NE(first.problem.find(c.problem), std::string::npos) << c.pattern << "\n"
                                                                << Listed(findings);
    EXPECT_NE(first.reading.find(c.reading), std::string::npos) << c.pattern << "\n"
                                                                << Listed(findings);
}

// Malformed cases. The position is that of the construct's opening character. In "\\d{4,2}" the {
// is at 2 because \d takes two characters, and in "(?<y>a)\\k<z>" the backslash follows the seven
// characters of the group, at 7.
TEST(PatternFindingsTest, EachMalformedConstructWithItsPositionAndReading) {
    const FindingCase cases[] = {
        {"(?<y\\d{4}", 0, FindingKind::Malformed, 0, "group name has no closing >",
         "runs to the end", "refuses: syntax error in subpattern name"},
        {"[0-9{4}", 0, FindingKind::Malformed, 0, "set [ is not closed", "to the end",
         "refuses: missing terminating ]"},
        {"2019)", 0, FindingKind::Malformed, 4, ") closes no group", "what follows is ignored",
         "refuses: unmatched closing parenthesis"},
        {"ab)cd", 0, FindingKind::Malformed, 2, ") closes no group", "the pattern ends here",
         "refuses: unmatched closing parenthesis"},
        {"\\d{4,2}", 0, FindingKind::Malformed, 2, "maximum is below its minimum", "exactly {4}",
         "refuses: numbers out of order in {} quantifier"},
        {"\\d{4", 0, FindingKind::Malformed, 2, "braces are not closed", "reads as {4}",
         "reads \\d then a literal {4"},
        {"[z-a]", 0, FindingKind::Malformed, 1, "range runs backwards", "matches nothing",
         "refuses: range out of order in character class"},
        {"2019\\", 0, FindingKind::Malformed, 4, "lone backslash", "a backslash character",
         "refuses: \\ at end of pattern"},
        {"(ab", 0, FindingKind::Malformed, 0, "group is not closed", "end of the pattern closes",
         "refuses: missing closing parenthesis"},
        {"(?:ab|c", 0, FindingKind::Malformed, 0, "group is not closed", "closes it",
         "refuses: missing closing parenthesis"},
        {"a(?=b", 0, FindingKind::Malformed, 1, "look-ahead is not closed", "closes it",
         "refuses: missing closing parenthesis"},
        {"*ab", 0, FindingKind::Malformed, 0, "nothing to repeat", "the character *",
         "refuses: quantifier does not follow a repeatable item"},
        {"a|+b", 0, FindingKind::Malformed, 2, "nothing to repeat", "the character +",
         "refuses: quantifier does not follow a repeatable item"},
        {"a**", 0, FindingKind::Malformed, 2, "follows another one", "the character *",
         "refuses: quantifier does not follow a repeatable item"},
        {"a{x}", 0, FindingKind::Malformed, 1, "braces hold no count", "{0}",
         "reads a literal {x}"},
        {"a{2x}", 0, FindingKind::Malformed, 1, "more than a count", "{2}", "reads a literal {2x}"},
        {"a{1000}", 0, FindingKind::Malformed, 1, "more than three digits", "{100}",
         "reads a{1000}"},
        {"(a)\\2", 0, FindingKind::Malformed, 3, "no group 2", "never matches",
         "refuses: reference to non-existent subpattern"},
        {"(?<y>a)\\k<z>", 0, FindingKind::Malformed, 7, "no group is named \"z\"", "never matches",
         "refuses: reference to non-existent subpattern"},
        {"\\k<year", 0, FindingKind::Malformed, 0, "name has no closing >", "to the end",
         "refuses: syntax error in subpattern name"},
        {"(?z)a", 0, FindingKind::Malformed, 2, "\"z\" is no inline flag", "counts for nothing",
         "refuses: unrecognized character after (? or (?-"},
        {"(?<a-b>x)", 0, FindingKind::Malformed, 0, "letters, digits and _", "\"a-b\"",
         "refuses: syntax error in subpattern name"},
        {"a(?#note", 0, FindingKind::Malformed, 1, "comment (?# is not closed",
         "to the end of the pattern", "refuses: missing ) after (?# comment"},
        {"\\x{41", 0, FindingKind::Malformed, 0, "not closed", "to the end of the pattern",
         "refuses: missing terminating }"},
        {"\\k", 0, FindingKind::Malformed, 0, "no group after it", "whole match",
         "refuses: \\k is not followed by a name"},
    };
    // ASSERT_NO_FATAL_FAILURE turns a fatal failure inside the helper into one for this test, so
    // the loop stops at the first case with no findings.
    for (const FindingCase& c : cases) {
        ASSERT_NO_FATAL_FAILURE(ExpectFirstFinding(c));
    }
}

// Constructs the engine accepts but reads another way than PCRE2 does. None of these patterns may
// have a malformed finding, and the position is that of the backslash, bracket or parenthesis that
// opens each one.
TEST(PatternFindingsTest, EachConstructPerlAndPcre2ReadDifferently) {
    const FindingCase cases[] = {
        {"a\\hb", 0, FindingKind::ReadDifferently, 1, "horizontal white space", "letter h",
         "reads \\h as horizontal white space"},
        {"foo\\Kbar", 0, FindingKind::ReadDifferently, 3, "start of what is kept", "letter K",
         "reads \\K"},
        {"a\\Rb", 0, FindingKind::ReadDifferently, 1, "any line break", "letter R", "reads \\R"},
        {"\\pL", 0, FindingKind::ReadDifferently, 0, "Unicode property", "letter p",
         "reads a Unicode property"},
        {"a(*FAIL)|b", 0, FindingKind::ReadDifferently, 1, "backtracking verb", "literal *",
         "reads the verb (*FAIL)"},
        {"(a)\\g{1}", 0, FindingKind::ReadDifferently, 3, "\\g{...} is a back-reference",
         "braces are its count", "reads a back-reference to group 1"},
        {"(?|(a)|(b))", 0, FindingKind::ReadDifferently, 0, "resets the group numbers",
         "inline flags", "reads a branch reset group"},
        {"(?|a|b)c", 0, FindingKind::ReadDifferently, 0, "resets the group numbers", "set nothing",
         "reads a branch reset group"},
        {"(?x) a b", 0, FindingKind::ReadDifferently, 2, "free spacing", "changes nothing",
         "reads free spacing"},
        {"[]a]", 0, FindingKind::ReadDifferently, 0, "] first in a set", "empty set",
         "reads a set of ] and a"},
        {"[:alpha:]", 0, FindingKind::ReadDifferently, 0, "outside a set", "named class itself",
         "refuses: POSIX named classes are supported only within a class"},
        {"(?<n>a)(b)", 0, FindingKind::ReadDifferently, 0, "order they open",
         "numbered after every unnamed group", "numbers n as group 1"},
        {"a\\0", 0, FindingKind::ReadDifferently, 1, "octal", "back-reference",
         "reads the NUL character"},
        {"(?<n>a)(?&n)", 0, FindingKind::ReadDifferently, 7, "calls the named group", "empty text",
         "reads a call of n"},
        {"a\\yb", 0, FindingKind::ReadDifferently, 1, "unknown escape \\y", "letter y",
         "refuses: unrecognized character follows \\"},
        {"\\x{100}", 0, FindingKind::ReadDifferently, 0, "above FF", "low byte",
         "refuses in 8-bit mode: character code point value in \\x{} or \\o{} is too large"},
        {"a\\Gb", 0, FindingKind::ReadDifferently, 1, "where the last match ended",
         "matches everywhere", "reads \\G as the start of the match attempt"},
    };
    for (const FindingCase& c : cases) {
        ASSERT_NO_FATAL_FAILURE(ExpectFirstFinding(c));
    }
}

// Patterns whose reading is the intended one. Some mirror cases above that do have findings.
// "\\Gabc" under SEARCH_ANCHOR is clean while "a\\Gb" with flags 0 is read differently, and a
// POSIX class inside a set is clean while the one outside a set is not.
TEST(PatternFindingsTest, PatternsWrittenAsMeantHaveNone) {
    const struct {
        const char* pattern;
        int flags;
    } cases[] = {
        {"<b>(\\w+)</b>", 0},
        {"\\d{4}-\\d{2}-\\d{2}", 0},
        {"(?<year>\\d{4})-\\k<year>", 0},
        {"[[:alpha:]]+[^[:digit:]]", 0},
        {"(?i)abc|(?-i:DEF)", 0},
        {"a{2,}?b{1,3}+c{0}", 0},
        {"(?:a|b)+(?>c*)", 0},
        {"a b # a comment\n c", FREE_SPACING},
        {"\\$\\d+\\.\\d\\d", 0},
        {"(?=a)b(?!c)(?<=b)(?<!d)", 0},
        {"(a)(?(1)b|c)", 0},
        {"\\Qa.b(\\E[a\\-z][\\d-]", 0},
        {"(a(b(c)))\\3\\2\\1", 0},
        {"\\x41\\x{42}\\t\\n", 0},
        {"\\Gabc", SEARCH_ANCHOR},
        {"(?#a note)x", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        const std::vector<PatternFinding> findings = FindPatternFindings(c.pattern, c.flags);
        EXPECT_TRUE(findings.empty()) << c.pattern << "\n" << Listed(findings);
    }
}

// One finding of each sort in one pattern, in the order they occur.
TEST(PatternFindingsTest, FindingsComeInPatternOrderAndNameTheirColumn) {
    // The offsets in "\\h[z-a](x" are: backslash 0, the z of the range 3 (one past the [ at 2),
    // and the unclosed ( 7.
    const std::vector<PatternFinding> findings = FindPatternFindings("\\h[z-a](x", 0);
    ASSERT_EQ(findings.size(), 3u) << Listed(findings);
    EXPECT_EQ(findings[0].position, 0);
    EXPECT_EQ(findings[1].position, 3);
    EXPECT_EQ(findings[2].position, 7);
    // Position 3 is shown as column 4, followed by the problem and then, in parentheses, the
    // reading.
    EXPECT_EQ(DescribeFinding(findings[1]),
              "column 4: the range runs backwards (read as: a range that matches nothing)");
}

TEST(PatternFindingsTest, EveryPatternOfTheWholeGrammarIsReadToItsEnd) {
    // Random patterns, malformed pieces among them, and every prefix of each: the reading
    // never runs past the pattern and always ends.
    std::mt19937 random(2511);
    // The fixed seed gives the same 80 patterns on every run, so a failure can be reproduced.
    for (int round = 0; round < 80; ++round) {
        const std::string pattern = regex_test::RandomPattern(random, 4);
        const int flags = regex_test::RandomFlags(random);
        // Every prefix, from the empty one to the whole pattern, so each construct is also read
        // cut off part way through.
        for (std::size_t length = 0; length <= pattern.size(); ++length) {
            const std::string part = pattern.substr(0, length);
            // A finding may point at any offset from 0 up to the prefix's length itself, but never
            // beyond it.
            for (const PatternFinding& finding : FindPatternFindings(part, flags)) {
                EXPECT_GE(finding.position, 0) << regex_test::Visible(part);
                EXPECT_LE(finding.position, static_cast<int>(part.size()))
                    << regex_test::Visible(part);
            }
        }
    }
}

}  // namespace
