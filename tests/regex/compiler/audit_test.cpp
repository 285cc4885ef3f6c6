// A second reading of the compiler: the finer points of how patterns are read, each checked
// through what the compiled regex matches.

#include <gtest/gtest.h>

#include <string>

#include "match_case.h"
#include "regex/regex.h"

namespace {

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    AuditLexer, MatchTableTest,
    testing::Values(
        MatchCase{"a\\", 0, "xa\\", "1-3"}, MatchCase{"\\x411", 0, "A1", "0-2"},
        MatchCase{"\\u00411", 0, "A1", "0-2"}, MatchCase{"\\u41", 0, "A", "0-1"},
        MatchCase{"\\x{41", 0, "A", "0-1"}, MatchCase{"\\u{41}b", 0, "Ab", "0-2"},
        MatchCase{"\\x{123456789}", 0, "x", "0-1"}, MatchCase{"\\x", 0, "x", "0-1"},
        MatchCase{"\\x{", 0, "a\0"s, "1-2"}, MatchCase{"\\e\\a\\v", 0, "\x1b\a\v", "0-3"},
        MatchCase{"\\c\\h\\y", 0, "chy", "0-3"}, MatchCase{"a\\Eb", 0, "ab", "0-2"},
        MatchCase{"\\Qa(", 0, "a(", "0-2"}, MatchCase{"\\Q\\x41\\E", 0, "\\x41", "0-4"},
        MatchCase{"\\U\\Qab\\E", 0, "\\QAB", "0-4"}, MatchCase{"[\\Q]\\E]", 0, "]", "0-1"},
        MatchCase{"\\Ua-b\\Ec", 0, "A-Bc", "0-4"}, MatchCase{"\\Ua", CASELESS, "a", "0-1"},
        MatchCase{"a]-:}", 0, "a]-:}", "0-5"}, MatchCase{"[a^]", 0, "^", "0-1"},
        MatchCase{"[^^]", 0, "^a", "1-2"}, MatchCase{"[$.*+?{}|()]", 0, "a|", "1-2"},
        MatchCase{"[]]", 0, "]]", "none"}, MatchCase{"[^]]", 0, "a]", "0-2"},
        MatchCase{"[a[b]", 0, "[", "0-1"}, MatchCase{"[[a]]", 0, "a]", "0-2"},
        MatchCase{"[(?#x)a]", 0, "x)a", "2-3"}, MatchCase{"[\\Ga]", 0, "Ga", "1-2"},
        MatchCase{"[\\1]", 0, "1", "0-1"}, MatchCase{"[\\1]", 0, "\\", "0-1"},
        MatchCase{"a(?#x", 0, "ab", "0-1"}, MatchCase{"a\0b"s, 0, "xa\0b"s, "1-4"},
        MatchCase{"a\\\0b"s, 0, "a\0b"s, "0-3"}, MatchCase{"a#b", 0, "a#b", "0-3"},
        MatchCase{"a b # c\nd", FREE_SPACING, "abd", "0-3"},
        MatchCase{"a\\ b", FREE_SPACING, "a b", "0-3"},
        MatchCase{"a#x\rb", FREE_SPACING, "ab", "0-2"},
        MatchCase{"[#]\na]", FREE_SPACING, "#a", "1-2"},
        MatchCase{"\\Q a \\E", FREE_SPACING, "x a ", "1-4"},
        MatchCase{"a\tb\v\fc", FREE_SPACING, "abc", "0-3"}));

// An inline (?i) lasts to the end of its group and covers later alternatives. In "a(?i)b|c" it
// reaches c but not the a before it, and "(?:(?i)a)a" keeps the second a exact. "(?i-i)" leaves
// case on. A variable-length lookbehind such as (?<=a+) is accepted. With BACKWARD the last match
// is reported, so "(a)(b)" in "abab" gives 2-4.
INSTANTIATE_TEST_SUITE_P(
    AuditGrammar, MatchTableTest,
    testing::Values(
        MatchCase{"a(?i)b|c", 0, "C", "0-1"}, MatchCase{"a(?i)b|c", 0, "Ab", "none"},
        MatchCase{"(?:(?i)a)a", 0, "AA", "none"}, MatchCase{"(?:(?i)a)a", 0, "Aa", "0-2"},
        MatchCase{"A(?-i)a", CASELESS, "aA", "none"}, MatchCase{"A(?-i)a", CASELESS, "aa", "0-2"},
        MatchCase{"(?i-i)a", 0, "A", "none"}, MatchCase{"(?-i)a(?i)b", CASELESS, "aB", "0-2"},
        MatchCase{"(?x)a b", 0, "a b", "0-3"}, MatchCase{"(?i(ab))", 0, "AB", "0-2 1:0-2"},
        MatchCase{"(? i)a", 0, "A", "0-1"}, MatchCase{"(?s).", 0, "\n", "0-1"},
        MatchCase{"(?s:.)(?-s:.)", DOT_ALL, "\n\n\na", "2-4"},
        MatchCase{"(?m)^b", 0, "a\nb", "2-3"}, MatchCase{"a(?i", 0, "a", "0-1"},
        MatchCase{"(?z)a", 0, "a", "0-1"}, MatchCase{"(?\\=a)", 0, "a", "0-0"},
        MatchCase{"(?)a", 0, "a", "0-1"}, MatchCase{"(?<=a+)b", 0, "aab", "2-3"},
        MatchCase{"(?<=(?=a)a)b", 0, "ab", "1-2"}, MatchCase{"a(?=b)", BACKWARD, "abab", "2-3"},
        MatchCase{"(?<=ab)c", BACKWARD, "abc", "2-3"},
        MatchCase{"(a)(b)", BACKWARD, "abab", "2-4 1:2-3 2:3-4"},
        MatchCase{"(a)|b", 0, "b", "0-1 1:-"}, MatchCase{"a|", 0, "b", "0-0"}));

// A second bound after a bound is literal text: "a{1}{2}" matches "a{2}". A * that begins the
// pattern or follows | is literal, and a following + repeats it. A quantifier after \Q...\E
// repeats only the last quoted character, as "\Qa\E*" taking "aa" shows. "\d+?" is lazy and stops
// after one digit.
INSTANTIATE_TEST_SUITE_P(
    AuditQuantifiers, MatchTableTest,
    testing::Values(MatchCase{"a{0}?", 0, "a?", "0-0"}, MatchCase{"a{2}?b", 0, "aab", "0-3"},
                    MatchCase{"a{,}b", 0, "ab", "1-2"}, MatchCase{"a{1,2,3}", 0, "aaa", "0-2"},
                    MatchCase{"a{2x}", 0, "aaa", "0-2"}, MatchCase{"a{1}{2}", 0, "a{2}", "0-4"},
                    MatchCase{"a{2,0005}", 0, "aaa", "0-2"}, MatchCase{"a{0012}", 0, "aa", "0-1"},
                    MatchCase{"*+", 0, "**", "0-2"}, MatchCase{"a|*", 0, "*", "0-1"},
                    MatchCase{"(*)", 0, "*", "0-1 1:0-1"}, MatchCase{"a{\\}}", 0, "a", "0-0"},
                    MatchCase{"\\Qa\\E*", 0, "aa", "0-2"}, MatchCase{"a\\Q*\\E", 0, "a*", "0-2"},
                    MatchCase{"[\\Ua-z\\E]", 0, "M-", "1-2"}, MatchCase{"(?i|a)b", 0, "B", "0-1"},
                    MatchCase{"[a]{2}", 0, "aa", "0-2"}, MatchCase{"\\d+?", 0, "12", "0-1"}));

// A range ending in a class such as \d reads as the start letter, a literal '-' and the class, so
// b is not in "[a-\d]". A reversed range matches nothing. Letter escapes like \A and \k stand for
// themselves inside a set, and \b is backspace. Under CASELESS, [X-c] matches y and B but not d,
// and [^K] leaves out both cases. A ] right after [ closes the set: [] matches nothing, while [^]
// takes any byte.
INSTANTIATE_TEST_SUITE_P(
    AuditSets, MatchTableTest,
    testing::Values(
        MatchCase{"[a-\\d]", 0, "-", "0-1"}, MatchCase{"[a-\\d]", 0, "5", "0-1"},
        MatchCase{"[a-\\d]", 0, "b", "none"}, MatchCase{"[[:alpha:]-z]", 0, "-", "0-1"},
        MatchCase{"[a-z-0]", 0, "-", "0-1"}, MatchCase{"[z-a]", 0, "az", "none"},
        MatchCase{"[\\--/]", 0, ".", "0-1"}, MatchCase{"[\\A\\B\\Z]", 0, "B", "0-1"},
        MatchCase{"[\\k]", 0, "k", "0-1"}, MatchCase{"[a", 0, "a", "0-1"},
        MatchCase{"[^", 0, "x", "0-1"}, MatchCase{"[:alpha:", 0, "1b", "none"},
        MatchCase{"[:alpha]", 0, "a:]", "0-1"}, MatchCase{"[:foo:]", 0, "abc:", "3-4"},
        MatchCase{"[:^foo:]", 0, "abc:", "3-4"}, MatchCase{"[[:^digit:]x]", 0, "1x", "1-2"},
        MatchCase{"[[:upper:]]", CASELESS, "a", "none"}, MatchCase{"[k]", CASELESS, "K", "0-1"},
        MatchCase{"[^K]", CASELESS, "kK", "none"}, MatchCase{"[\\x80-A]", CASELESS, "a", "none"},
        MatchCase{"[X-c]", CASELESS, "y", "0-1"}, MatchCase{"[X-c]", CASELESS, "B", "0-1"},
        MatchCase{"[X-c]", CASELESS, "d", "none"}, MatchCase{"[\\x80-\\xff]", 0, "a\x90", "1-2"},
        MatchCase{"[a-\\xff]", 0, "a\xff", "0-1"}, MatchCase{"[\\b]", 0, "b\b", "1-2"},
        MatchCase{"[\\s]", BACKWARD, "a\f", "1-2"}, MatchCase{"\\s", 0, "a\f", "1-2"},
        MatchCase{"[\\w.]", 0, "-.", "1-2"}, MatchCase{"[]a]", 0, "a]", "none"}));

// "\0012" is a reference to group 1 followed by "2", but "\12" is not. Names are found without
// regard to case. Unnamed groups are numbered first and named ones after them, and names differing
// only in case share a number. In "(?<a>x)(?<b>y)(?<A>z)", group 1 is a/A, holding z at 2-3, and
// group 2 is b. A condition on a group that has not matched takes its second branch.
INSTANTIATE_TEST_SUITE_P(
    AuditReferences, MatchTableTest,
    testing::Values(
        MatchCase{"(a)\\0012", 0, "aa2", "0-3 1:0-1"},
        MatchCase{"(a)(b)\\k<2>", 0, "abb", "0-3 1:0-1 2:1-2"},
        MatchCase{"(a)\\k< 1 >", 0, "aa", "0-2 1:0-1"}, MatchCase{"(a)\\k1", 0, "aa", "0-2 1:0-1"},
        MatchCase{"(a)\\g1", 0, "aa", "0-2 1:0-1"},
        MatchCase{"(a)\\1", CASELESS, "aA", "0-2 1:0-1"}, MatchCase{"a\\k<none>|b", 0, "ab", "1-2"},
        MatchCase{"(a)\\12", 0, "aa12", "none"}, MatchCase{"(?<x>a)\\k'X'", 0, "aa", "0-2 1:0-1"},
        MatchCase{"(?<a>x)(?<b>y)(?<A>z)", 0, "xyz", "0-3 1:2-3 2:1-2"},
        MatchCase{"(?<1>x)(y)", 0, "xy", "0-2 1:1-2"}, MatchCase{"(?(1)a|b|c)", 0, "c", "0-1"},
        MatchCase{"(?(2)a|b)(x)", 0, "bx", "0-2 1:1-2"}, MatchCase{"(?(1)a)", 0, "x", "0-0"},
        MatchCase{"(?(abc)abcd|y)", 0, "abcd", "0-4"}, MatchCase{"(?(abc)abcd|y)", 0, "ay", "1-2"},
        MatchCase{"(?<n>x)?(?(n)a|b)", 0, "xa", "0-2 1:0-1"},
        MatchCase{"(?<n>x)?(?(N)a|b)", 0, "b", "0-1 1:-"},
        MatchCase{"(?P=n>a)\\k<n>", 0, "aa", "0-2 1:0-1"}, MatchCase{"(?R<none>)a", 0, "a", "0-1"},
        MatchCase{"(a)(? 1)", 0, "aa", "0-2 1:1-2"}, MatchCase{"(a)(?R1)", 0, "aa", "0-2 1:1-2"},
        MatchCase{"(?1)(a)", 0, "aa", "0-2 1:1-2"}, MatchCase{"a(?0)?b", 0, "aabb", "0-4"},
        MatchCase{"(?'n'a)(?R'n')", 0, "aa", "0-2 1:1-2"},
        MatchCase{"(?P<n>a)(?R<N>)", 0, "aa", "0-2 1:1-2"},
        MatchCase{"(?( 1 )a|b)(x)", FREE_SPACING, "bx", "0-2 1:1-2"},
        MatchCase{"(?<3>x)", 0, "x", "0-1 1:- 2:- 3:0-1"}));

INSTANTIATE_TEST_SUITE_P(
    AuditDirectionAndFlags, MatchTableTest,
    testing::Values(
        MatchCase{"\\1(a)", BACKWARD, "aa", "0-2 1:1-2"},
        MatchCase{"(?<n>a)(b)", BACKWARD, "ab", "0-2 1:1-2 2:0-1"},
        MatchCase{"[[:digit:]x]+", BACKWARD, "a1x2b", "1-4"},
        MatchCase{"[:alpha:]+", BACKWARD, "1ab2", "1-3"},
        MatchCase{"\\w+", BACKWARD, "ab cd", "3-5"}, MatchCase{"a.c", BACKWARD, "abcabc", "3-6"},
        MatchCase{"(?i)AB", BACKWARD, "xab", "1-3"}, MatchCase{"b(?>a+)", BACKWARD, "baa", "0-3"},
        MatchCase{"(x)?(?(1)a|b)", BACKWARD, "xb", "0-2 1:0-1"},
        MatchCase{"a{2}", BACKWARD, "aaa", "1-3"}, MatchCase{"(?=ab)a", BACKWARD, "abab", "2-3"},
        MatchCase{"^a", BACKWARD, "aa", "0-1"}, MatchCase{"a$", BACKWARD, "aa", "1-2"},
        MatchCase{"\\x41", CASELESS, "a", "0-1"}, MatchCase{"(?i)[a-c]", 0, "B", "0-1"},
        MatchCase{"(?<n>a)(?i)\\k<n>", 0, "aA", "0-2 1:0-1"},
        MatchCase{"(?i:[^b])", 0, "Bc", "1-2"}, MatchCase{"( ?:a)", FREE_SPACING, "a", "0-1"},
        MatchCase{"(?< n >a)\\k<n>", FREE_SPACING, "aa", "0-2 1:0-1"},
        MatchCase{"[a - c]", FREE_SPACING, "b", "0-1"},
        MatchCase{"[\\ ]", FREE_SPACING, "a ", "1-2"}));

// The unnamed (y) is group 1, a and A share group 2, and B is 3, so "b" finds 3. A name no group
// has gives a negative number, here -3. A numeric name sets the group number, so "(?<7>x)" makes
// the count 7.
TEST(AuditCompiler, GroupCountsAndNames) {
    CRegex named("(?<a>x)(y)(?<B>z)(?<A>w)", 0);
    EXPECT_EQ(named.GroupCount(), 3);
    EXPECT_EQ(named.FindGroupNumber("A"), 2);
    EXPECT_EQ(named.FindGroupNumber("b"), 3);
    EXPECT_EQ(named.FindGroupNumber("c"), -3);
    CRegex numeric("(?<7>x)(?<>y)", 0);
    EXPECT_EQ(numeric.GroupCount(), 7);
}

}  // namespace
