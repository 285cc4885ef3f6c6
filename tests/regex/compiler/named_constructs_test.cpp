/*
 * Checks how named groups, group calls and conditionals are numbered, bound and matched. Match
 * tables run through MatchTableTest's FirstMatch check. The other tests cast the compiled root to
 * a sequence node and read the fields of its items.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "match_case.h"
#include "regex/nodes/nodes.h"
#include "regex/regex.h"

namespace {

// Named groups take numbers after the unnamed ones: in "(?<a>x)(y)", (y) is group 1 at 1-2 and a
// is group 2 at 0-1. Names equal but for case share one number. A repeated name reuses its number
// and keeps the last capture, 2-3. A numeric name takes that number and leaves the lower groups
// empty. An unclosed "(?<abc" still matches the empty string.
INSTANTIATE_TEST_SUITE_P(
    NamedGroups, MatchTableTest,
    testing::Values(MatchCase{"(?<a>x)(y)", 0, "xy", "0-2 1:1-2 2:0-1"},
                    MatchCase{"(?<a>x)|(?<A>y)", 0, "y", "0-1 1:0-1"},
                    MatchCase{"(?<3>x)", 0, "x", "0-1 1:- 2:- 3:0-1"},
                    MatchCase{"(?'q'x)(?P<r>y)(?P's'z)", 0, "xyz", "0-3 1:0-1 2:1-2 3:2-3"},
                    MatchCase{"(?<a>x)(?<b>y)(?<a>z)", 0, "xyz", "0-3 1:2-3 2:1-2"},
                    MatchCase{"(?P=name)x", 0, "x", "0-0 1:0-0"},
                    MatchCase{"(?<abc", 0, "x", "0-0 1:0-0"},
                    MatchCase{"(?<1>a)(b)", 0, "ab", "0-2 1:1-2"},
                    MatchCase{"(?< 2 >a)", 0, "a", "0-1 1:- 2:0-1"},
                    MatchCase{"(?<0>x)", 0, "x", "0-1"},
                    MatchCase{"(?<1234>a)", 0, "a", "0-1 1:0-1"}));

// (?R) and (?0) call the whole pattern, and (?n), (?R2), (?R<n>) and "(? 1)" call one group. The
// last pass through a group, called or not, sets its span: "(a)(?1)" on "aa" reports 1:1-2. A call
// to a group that does not exist consumes nothing, as "(?5)a" matching 0-1 shows.
INSTANTIATE_TEST_SUITE_P(Calls, MatchTableTest,
                         testing::Values(MatchCase{"(a(?1)?b)", 0, "aabb", "0-4 1:0-4"},
                                         MatchCase{"a(?R)?b", 0, "xaabbb", "1-5"},
                                         MatchCase{"a(?0)?b", 0, "aabb", "0-4"},
                                         MatchCase{"\\((?:[^()]|(?R))*\\)", 0, "x(a(b)c)", "1-8"},
                                         MatchCase{"(a)(?1)", 0, "aa", "0-2 1:1-2"},
                                         MatchCase{"(?1)(a|b)", 0, "ba", "0-2 1:1-2"},
                                         MatchCase{"(?R2)(a)(b)", 0, "bab", "0-3 1:1-2 2:2-3"},
                                         MatchCase{"(?2)(a)(b)", 0, "bab", "0-3 1:1-2 2:2-3"},
                                         MatchCase{"(?R<n>)(?<n>c)", 0, "cc", "0-2 1:1-2"},
                                         MatchCase{"(?R'n')(?<n>c)", 0, "cc", "0-2 1:1-2"},
                                         MatchCase{"(?R<none>)a", 0, "a", "0-1"},
                                         MatchCase{"(?5)a", 0, "a", "0-1"},
                                         MatchCase{"(? 1)(a)", 0, "aa", "0-2 1:1-2"},
                                         MatchCase{"(?R<1>)(a)", 0, "aa", "0-2 1:1-2"},
                                         MatchCase{"(?R 1)(a)", 0, "aa", "0-2 1:1-2"}));

// A condition that is no group number or name is read as a look-ahead: "(?(abc)abcd|y)" matches
// abcd. A missing group chooses the no branch, which is empty in "(?(5)a)". A third | stays in the
// no branch. The (?i) in the yes branch does not reach c.
INSTANTIATE_TEST_SUITE_P(
    Conditionals, MatchTableTest,
    testing::Values(
        MatchCase{"(a)(?(1)b|c)", 0, "ab", "0-2 1:0-1"},
        MatchCase{"(x)?(?(1)b|c)", 0, "c", "0-1 1:-"},
        MatchCase{"(x)?(?(1)a|b)", 0, "xa", "0-2 1:0-1"},
        MatchCase{"(?<n>x)?(?(n)a|b)", 0, "xa", "0-2 1:0-1"},
        MatchCase{"(?<n>x)?(?(N)a|b)", 0, "b", "0-1 1:-"},
        MatchCase{"(?(?=x)xy|z)", 0, "xy", "0-2"}, MatchCase{"(?(?=x)xy|z)", 0, "z", "0-1"},
        MatchCase{"(?(?=x)xy|z)", 0, "xz", "1-2"}, MatchCase{"(?(?!x)z|xy)", 0, "xy", "0-2"},
        MatchCase{"(?(abc)abcd|y)", 0, "abcd", "0-4"}, MatchCase{"(?(abc)abcd|y)", 0, "xy", "1-2"},
        MatchCase{"(?(5)a|b)", 0, "ab", "1-2"}, MatchCase{"(?(5)a)", 0, "a", "0-0"},
        MatchCase{"(x)?(?(1)a|b|c)", 0, "c", "0-1 1:-"},
        MatchCase{"(?(?=(a))a|b)", 0, "a", "0-1 1:0-1"},
        MatchCase{"(?( 1 )a|b)(x)", 0, "bx", "0-2 1:1-2"}, MatchCase{"(?(0)a|b)", 0, "ba", "1-2"},
        MatchCase{"(?()a|b)", 0, "ba", "1-2"}, MatchCase{"(?(1)a|b)(x)", 0, "bx", "0-2 1:1-2"},
        MatchCase{"(?(?<=a)b|c)", 0, "ab", "1-2"}, MatchCase{"(?(a", 0, "x", "0-0"},
        MatchCase{"(?(1)a(?i)b|c)", 0, "C", "none"}));

// Lookup ignores case but needs the whole name, so "yea" fails. Unknown and empty names give -3
// here.
TEST(NamedGroups, FindGroupNumberIgnoresCase) {
    CRegex regex("(x)(?<Year>\\d+)(?<month>\\d+)", 0);
    EXPECT_EQ(regex.FindGroupNumber("year"), 2);
    EXPECT_EQ(regex.FindGroupNumber("YEAR"), 2);
    EXPECT_EQ(regex.FindGroupNumber("Month"), 3);
    EXPECT_EQ(regex.FindGroupNumber("day"), -3);
    EXPECT_EQ(regex.FindGroupNumber("yea"), -3);
    EXPECT_EQ(regex.FindGroupNumber(""), -3);
    EXPECT_EQ(regex.GroupCount(), 3);
}

TEST(NamedGroups, NumbersAfterTheUnnamedGroups) {
    CRegex regex("(?<a>x)(y)", 0);
    EXPECT_EQ(regex.GroupCount(), 2);
    EXPECT_EQ(regex.FindGroupNumber("a"), 2);

    // The names a and A differ only in case, so both groups share number 1.
    CRegex shared("(?<a>x)|(?<A>y)", 0);
    EXPECT_EQ(shared.GroupCount(), 1);

    // The numeric name sets the count to 3, although only one group is written.
    CRegex numeric("(?<3>x)", 0);
    EXPECT_EQ(numeric.GroupCount(), 3);
}

TEST(NamedGroups, EmptyNamesTakePartLikeOthers) {
    // A numeric name is emptied, so a later group with an empty name shares its number.
    CRegex regex("(?<3>a)(?<>b)", 0);
    EXPECT_EQ(regex.GroupCount(), 3);
    EXPECT_EQ(regex.FindGroupNumber(""), 3);
}

// The unnamed (b) is group 1, so the named group is 2. Item 1 (?2) and item 4 (?R<n>) both bind to
// item 2. (?R) targets the root. (?7) keeps its number but has no target.
TEST(Calls, BindToTheirGroups) {
    CRegex regex("(?R)(?2)(?<n>a)(b)(?R<n>)(?7)", 0);
    auto* seq = dynamic_cast<CSeqNode*>(regex.Root());
    ASSERT_NE(seq, nullptr);
    ASSERT_EQ(seq->items.Count(), 6);
    auto call = [&](int item) { return dynamic_cast<CCallNode*>(seq->items.GetAt(item, nullptr)); };
    ASSERT_NE(call(0), nullptr);
    EXPECT_EQ(call(0)->target, regex.Root());
    EXPECT_EQ(call(1)->group, 2);
    EXPECT_EQ(call(1)->target, seq->items.GetAt(2, nullptr));
    EXPECT_EQ(call(4)->group, 2);
    EXPECT_EQ(call(4)->target, seq->items.GetAt(2, nullptr));
    EXPECT_EQ(call(5)->group, 7);
    EXPECT_EQ(call(5)->target, nullptr);
}

TEST(Calls, IntoAGroupOfTheOtherDirectionTheSearchStillMovesOn) {
    // Group 1 is built right to left inside the look-behind, so the call matches leftward and
    // the match ends behind where its attempt began. Each search still moves on.
    EXPECT_EQ(match_helpers::AllMatches("(?<=(aa))(?1)", 0, "aaaa"), "0-2,1-3,2-4");
    EXPECT_EQ(match_helpers::AllMatches("(?1)(?=(a))", BACKWARD, "xaay"), "2-3,1-2");
    CRegex regex("(?<=(a))(?1)", 0);
    // On "xaay" each match is one a that sits behind an a, so both are wrapped. The returned
    // buffer is released with std::free.
    char* out = regex.Replace("xaay", "<$&>", -1, -1, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "x<a><a>y");
    std::free(out);
}

// Items 1 and 2 test group 1 by number and by the name n, with no condition node. The unknown name
// zz gets group -1 and an assert node, as the look-ahead does. The name n is kept after it is
// resolved, and the last conditional has no no branch.
TEST(Conditionals, NumberOrNameOrLookAhead) {
    CRegex regex("(?<n>a)(?(1)b)(?(n)c)(?(zz)d)(?(?=e)e)", 0);
    auto* seq = dynamic_cast<CSeqNode*>(regex.Root());
    ASSERT_NE(seq, nullptr);
    auto cond = [&](int item) { return dynamic_cast<CCondNode*>(seq->items.GetAt(item, nullptr)); };
    ASSERT_NE(cond(1), nullptr);
    EXPECT_EQ(cond(1)->group, 1);
    EXPECT_EQ(cond(1)->condition, nullptr);
    EXPECT_EQ(cond(2)->group, 1);
    EXPECT_EQ(cond(2)->condition, nullptr);
    EXPECT_EQ(std::string(cond(2)->name.CStr()), "n");
    EXPECT_EQ(cond(3)->group, -1);
    EXPECT_NE(dynamic_cast<CAssertNode*>(cond(3)->condition), nullptr);
    EXPECT_EQ(std::string(cond(3)->name.CStr()), "zz");
    EXPECT_EQ(cond(4)->group, -1);
    EXPECT_NE(dynamic_cast<CAssertNode*>(cond(4)->condition), nullptr);
    EXPECT_EQ(cond(4)->no, nullptr);
}

}  // namespace
