/*
 * Checks bracketed sets and stock classes. The table cases match whole patterns against subjects.
 * The structural tests compile a single set and read its ranges, single characters and class count
 * off the root set node. Ranges are kept as pairs of endpoints, so "afAF" means a-f and A-F.
 */
#include <gtest/gtest.h>

#include <string>

#include "match_case.h"
#include "regex/nodes/nodes.h"
#include "regex/regex.h"

namespace {

// A set closed right after its bracket is empty, so "[]a" never matches, while "[^]" matches any
// byte, even a line feed. A reversed range such as [z-a] matches nothing. A hyphen beside a class
// like \d is a plain character.
INSTANTIATE_TEST_SUITE_P(
    Sets, MatchTableTest,
    testing::Values(
        MatchCase{"[a-f]", CASELESS, "xC", "1-2"}, MatchCase{"[X-c]", CASELESS, "y", "0-1"},
        MatchCase{"[X-c]", CASELESS, "B", "0-1"}, MatchCase{"[X-c]", CASELESS, "dD", "none"},
        MatchCase{"[Q]", CASELESS, "q", "0-1"}, MatchCase{"[^a]", CASELESS, "aAb", "2-3"},
        MatchCase{"[a-f]", 0, "C", "none"}, MatchCase{"[\\d-z]", 0, "m-", "1-2"},
        MatchCase{"[\\d-z]", 0, "5", "0-1"}, MatchCase{"[\\d-z]", 0, "z", "0-1"},
        MatchCase{"[a\\-z]", 0, "m-", "1-2"}, MatchCase{"[a-]", 0, "x-", "1-2"},
        MatchCase{"[-a]", 0, "x-", "1-2"}, MatchCase{"[\\w.]", 0, ",._", "1-2"},
        MatchCase{"[\\w.]+", 0, ",._", "1-3"}, MatchCase{"[[:alpha:][:digit:]]+", 0, "-x5-", "1-3"},
        MatchCase{"[[:digit:]x]+", 0, "-7x-", "1-3"}, MatchCase{"[:alpha:]", 0, "1a", "1-2"},
        MatchCase{"[:^alpha:]", 0, "a1", "1-2"}, MatchCase{"[:alpha]", 0, "a", "0-1"},
        MatchCase{"[:alpha:]", BACKWARD, "ab1", "1-2"}, MatchCase{"[\\b]", 0, "a\b", "1-2"},
        MatchCase{"[\\x80-\\xff]", 0, "a\x80", "1-2"},
        MatchCase{"[\\x80-\\xff]", 0, "a\xff", "1-2"}, MatchCase{"[a-\\xff]", 0, "az", "0-1"},
        MatchCase{"[ -\\xff]", 0, "a\xff", "0-1"}, MatchCase{"[]a", 0, "a]a", "none"},
        MatchCase{"[]]", 0, "a]", "none"}, MatchCase{"[^]", 0, "\n", "0-1"},
        MatchCase{"[^]]", 0, "]]", "0-2"}, MatchCase{"[\\A]", 0, "xA", "1-2"},
        MatchCase{"[\\1]+", 0, "x\\1", "1-3"}, MatchCase{"[\\--/]", 0, "a.", "1-2"},
        MatchCase{"[z-a]", 0, "az", "none"}, MatchCase{"[[:upper:]]", CASELESS, "aB", "1-2"},
        MatchCase{"[:upper:]", CASELESS, "aB", "1-2"}, MatchCase{"\\w", CASELESS, "-a", "1-2"},
        MatchCase{"[\\s]", 0, "a\tb", "1-2"}, MatchCase{"[^\\d]", 0, "12a", "2-3"},
        MatchCase{"[a", 0, "xa", "1-2"}, MatchCase{"[:alpha", 0, "a", "0-1"},
        MatchCase{"[\\Qa-c\\E]+", 0, "b-ac", "1-4"}, MatchCase{"[\\x41-\\x43]+", 0, "ABCD", "0-3"},
        MatchCase{"\\d+", 0, "ab123c", "2-5"}, MatchCase{"\\D\\W\\S", 0, "1a-- x", "1-4"},
        MatchCase{"\\s", 0, "a\fb c", "1-2"}, MatchCase{"\\s", BACKWARD, "a\fb", "1-2"},
        MatchCase{"(?i)[^k]", 0, "kKx", "2-3"}, MatchCase{"[@-Z]+", CASELESS, "@aZ[", "0-3"}));

/// The set node a pattern consisting of one bracketed set compiles to.
struct SetContents {
    std::string ranges;
    std::string chars;
    // Number of class members such as \d or [:alpha:]; -1 marks a root that is not a set.
    int classes;
};

SetContents ContentsOf(const char* pattern, int flags) {
    CRegex regex(pattern, flags);
    auto* set = dynamic_cast<CCharSetNode*>(regex.Root());
    // A root that is not a set yields a sentinel rather than a crash, so the mismatch shows up in
    // each EXPECT alongside its pattern.
    if (set == nullptr) {
        return {"not a set", "", -1};
    }
    // The strings are built from a pointer and a count, so every stored byte is compared, not just
    // the bytes up to a zero byte.
    return {std::string(set->ranges.CStr(), set->ranges.Count()),
            std::string(set->chars.CStr(), set->chars.Count()), set->classes.Count()};
}

// Caseless compilation appends the other case of each letter span. [X-c] keeps X-c, adds x-z from
// X..Z and adds A-C from a..c, giving "XcxzAC". [A-z] already holds both cases and gains nothing.
// [QQ] keeps its duplicate Q but adds q only once.
TEST(CharClasses, CaselessSetsAddTheOtherCase) {
    struct {
        const char* pattern;
        const char* ranges;
        const char* chars;
    } cases[] = {{"[a-f]", "afAF", ""},   {"[X-c]", "XcxzAC", ""}, {"[A-z]", "Az", ""},
                 {"[0-9]", "09", ""},     {"[Q]", "", "Qq"},       {"[Qq]", "", "Qq"},
                 {"[QQ]", "", "QQq"},     {"[a-zQ]", "azAZ", "Q"}, {"[Q-Z]", "QZqz", ""},
                 {"[Aa-c]", "acAC", "A"}, {"[k1]", "", "k1K"},     {"[@-Z]", "@Zaz", ""}};
    for (const auto& c : cases) {
        SetContents contents = ContentsOf(c.pattern, CASELESS);
        EXPECT_EQ(contents.ranges, c.ranges) << c.pattern;
        EXPECT_EQ(contents.chars, c.chars) << c.pattern;
    }
}

// [a-c-e] shows that a hyphen right after a range is a literal. The same holds in [a-\d], where a
// class cannot end a range and so leaves "a-" as single characters.
TEST(CharClasses, SetMembers) {
    struct {
        const char* pattern;
        const char* ranges;
        const char* chars;
        int classes;
    } cases[] = {{"[\\d-z]", "", "-z", 1}, {"[a\\-z]", "", "a-z", 0},
                 {"[a-]", "", "a-", 0},    {"[-a]", "", "-a", 0},
                 {"[\\w.]", "", ".", 1},   {"[[:alpha:][:digit:]]", "", "", 2},
                 {"[\\--/]", "-/", "", 0}, {"[\\A\\1]", "", "A\\1", 0},
                 {"[z-a]", "za", "", 0},   {"[a-c-e]", "ac", "-e", 0},
                 {"[^]", "", "", 0},       {"[a-\\d]", "", "a-", 1}};
    for (const auto& c : cases) {
        SetContents contents = ContentsOf(c.pattern, 0);
        EXPECT_EQ(contents.ranges, c.ranges) << c.pattern;
        EXPECT_EQ(contents.chars, c.chars) << c.pattern;
        EXPECT_EQ(contents.classes, c.classes) << c.pattern;
    }
}

// Under BACKWARD, \s compiles to its own set node with the backward flag set, holding the same six
// white-space characters.
TEST(CharClasses, StockClassesFollowTheDirection) {
    CRegex forward("\\s", 0);
    CRegex backward("\\s", BACKWARD);
    auto* forwardSet = dynamic_cast<CCharSetNode*>(forward.Root());
    auto* backwardSet = dynamic_cast<CCharSetNode*>(backward.Root());
    ASSERT_NE(forwardSet, nullptr);
    ASSERT_NE(backwardSet, nullptr);
    EXPECT_EQ(forwardSet->backward, 0);
    EXPECT_NE(backwardSet->backward, 0);
    EXPECT_EQ(std::string(forwardSet->chars.CStr()), " \t\r\n\f\v");
    EXPECT_EQ(std::string(backwardSet->chars.CStr()), " \t\r\n\f\v");
}

}  // namespace
