// Named groups and their numbers, group-name lookup, conditionals and recursion or subroutine
// calls, including references that name nothing.

#include <string>

#include "tests/regex/conformance/conformance_support.h"

namespace conformance {
namespace {

TEST(ConformanceNamedGroups, NumbersFollowTheUnnamedGroups) {
    ExpectMatches({
        {"(?<a>x)(y)", 0, "xy", {{0, 2}, {1, 2}, {0, 1}}},
        {"(?'a'x)(y)", 0, "xy", {{0, 2}, {1, 2}, {0, 1}}},
        {"(?P<a>x)(y)", 0, "xy", {{0, 2}, {1, 2}, {0, 1}}},
        {"(?P'a'x)(y)", 0, "xy", {{0, 2}, {1, 2}, {0, 1}}},
        // Groups with the same name, in any case, share the number of the first.
        {"(?<a>x)|(?<A>y)", 0, "y", {{0, 1}, {0, 1}}},
        {"(?<n>a)(?<n>b)", 0, "ab", {{0, 2}, {1, 2}}},
        // A group nested in a group of the same name is a re-entry, not a new record.
        {"(?<n>a(?<n>b))", 0, "ab", {{0, 2}, {0, 2}}},
        // A group named by a number has that number, even above the count of groups.
        {"(?<3>x)", 0, "x", {{0, 1}, kUnset, kUnset, {0, 1}}},
        {"(?<5>a)(b)", 0, "ab", {{0, 2}, {1, 2}, kUnset, kUnset, kUnset, {0, 1}}},
        {"(a)(?<1>b)", 0, "ab", {{0, 2}, {1, 2}}},
        // (?P=name) is no reference: one character after (?P is skipped and the name runs to
        // the next > or to the end of the pattern, leaving an empty body.
        {"a(?P=name)", 0, "a", {{0, 1}, {1, 1}}},
        {"(?P=x)b>c", 0, "c", {{0, 1}, {0, 1}}},
        // A name left open runs to the end of the pattern; the group body is then empty.
        {"x(?<abc", 0, "x", {{0, 1}, {1, 1}}},
        // A name runs to its delimiter whatever it holds.
        {"(?<a)b>c)d", 0, "cd", {{0, 2}, {0, 1}}},
        {"(?< 3 >x)", 0, "x", {{0, 1}, kUnset, kUnset, {0, 1}}},
    });
}

TEST(ConformanceNamedGroups, HighestGroupNumber) {
    struct Count {
        const char* pattern;
        int groups;
    };
    for (const Count& c : {Count{"(?<a>x)(y)", 2}, Count{"(?<a>x)|(?<A>y)", 1}, Count{"(?<3>x)", 3},
                           Count{"(?<5>a)(b)", 5}, Count{"(a)(?<1>b)", 1}}) {
        SCOPED_TRACE(c.pattern);
        CRegex regex(c.pattern, 0);
        EXPECT_EQ(regex.GroupCount(), c.groups);
        CMatchResult result = FirstResult(regex, "xyab");
        EXPECT_EQ(result.MaxGroupNumber(), c.groups);
    }
}

TEST(ConformanceNamedGroups, FindGroupNumberIgnoresCase) {
    CRegex regex(R"((?<Year>\d+)-(\d+)(?<day>\d\d))", 0);
    EXPECT_EQ(regex.FindGroupNumber("Year"), 2);
    EXPECT_EQ(regex.FindGroupNumber("year"), 2);
    EXPECT_EQ(regex.FindGroupNumber("YEAR"), 2);
    EXPECT_EQ(regex.FindGroupNumber("DAY"), 3);
    EXPECT_EQ(regex.FindGroupNumber("month"), -3);
    EXPECT_EQ(regex.FindGroupNumber("Yea"), -3);
    EXPECT_EQ(regex.FindGroupNumber(""), -3);

    // A group named by a number keeps no name.
    CRegex numbered("(?<3>x)", 0);
    EXPECT_EQ(numbered.FindGroupNumber("3"), -3);

    CRegex empty;
    EXPECT_EQ(empty.FindGroupNumber("Year"), -3);
    CRegex cleared(R"((?<Year>\d+))", 0);
    cleared.Clear();
    EXPECT_EQ(cleared.FindGroupNumber("Year"), -3);
}

TEST(ConformanceConditionals, GroupConditions) {
    ExpectMatches({
        {"(a)(?(1)b|c)", 0, "ab", {{0, 2}, {0, 1}}},
        {"(x)?(?(1)b|c)", 0, "c", {{0, 1}, kUnset}},
        {"(x)?(?(1)a|b)", 0, "xa", {{0, 2}, {0, 1}}},
        {"(x)?(?(1)a|b)", 0, "xb", {{1, 2}, kUnset}},
        {"(?<name>x)?(?(name)a|b)", 0, "xa", {{0, 2}, {0, 1}}},
        {"(?<name>x)?(?(name)a|b)", 0, "b", {{0, 1}, kUnset}},
        {"(?<name>x)?(?(NAME)a|b)", 0, "xa", {{0, 2}}},
        // Blanks around a condition number are allowed.
        {"(x)?(?( 1 )a|b)", 0, "xa", {{0, 2}, {0, 1}}},
        // Four digits are no number: the condition is a look-ahead for its text.
        {"(?(1000)1|b)", 0, "1000", {{0, 1}}},
        // A group that is still open counts as having a record.
        {"(a(?(1)b|c))", 0, "ab", {{0, 2}, {0, 2}}},
        // Group 0 always has a record while a match is tried, so its condition always holds.
        {"(?(0)a|b)", 0, "b", {}},
        // Backtracking goes into the chosen branch.
        {"(x)(?(1)a*)ab", 0, "xaaab", {{0, 5}, {0, 1}}},
        {"(?(0)a|b)", 0, "a", {{0, 1}}},
        // A condition naming a later group tests that group, not a look-ahead for its name.
        {"(?(n)n|b)(?<n>c)", 0, "nc", {}},
        {"(?(n)n|b)(?<n>c)", 0, "bc", {{0, 2}, {1, 2}}},
        // A condition on a group number that does not exist takes the second branch, or the
        // empty string when there is none.
        {"(?(5)a|b)", 0, "ab", {{1, 2}}},
        {"(?(5)a)", 0, "a", {{0, 0}}},
        // Everything after the first | is the second branch.
        {"(?(1)a|b|c)", 0, "c", {{0, 1}}},
        // Giving the group back makes the next attempt at the condition take the other branch.
        {"(x)?(?(1)xb|x)", 0, "xx", {{0, 1}, kUnset}},
        // A condition on a group that comes later tests it before it could have matched.
        {"(?(1)a|b)(c)", 0, "bc", {{0, 2}, {1, 2}}},
    });
}

TEST(ConformanceConditionals, AssertionConditions) {
    ExpectMatches({
        {"(?(?=x)xy|z)", 0, "xy", {{0, 2}}},
        {"(?(?=x)xy|z)", 0, "z", {{0, 1}}},
        // Before x the first branch is fixed, so only the later z matches.
        {"(?(?=x)xy|z)", 0, "xz", {{1, 2}}},
        {"(?(?!x)a|xb)", 0, "xb", {{0, 2}}},
        // The condition is evaluated once; backtracking never switches the branch.
        {"(?(?=a)ab|ac)", 0, "ac", {}},
        {"(?(?<=a)b|c)", 0, "ab", {{1, 2}}},
        {"(?(?<=a)b|c)", 0, "c", {{0, 1}}},
        // A text that is neither a number nor a group name is a look-ahead condition.
        {"(?(abc)abcd|y)", 0, "abcd", {{0, 4}}},
        {"(?(abc)abcd|y)", 0, "aby", {{2, 3}}},
        // At 0 the look-ahead holds and abcd fails; y is found only at 3.
        {"(?(abc)abcd|y)", 0, "abcy", {{3, 4}}},
        // Captures made by the condition stay when the branch matches...
        {"(?(?=(a))ab|c)", 0, "ab", {{0, 2}, {0, 1}}},
        // ...and are dropped when the branch fails.
        {"(?:(?(?=(a))ab|zz)|a)", 0, "ac", {{0, 1}, kUnset}},
    });
}

TEST(ConformanceRecursion, CallsAndRecursion) {
    ExpectMatches({
        // The inner pass re-enters group 1 while it is open, so the group keeps one record.
        {"(a(?1)?b)", 0, "aabb", {{0, 4}, {0, 4}}},
        {"(a(?1)?b)", 0, "xaaabbb", {{1, 7}, {1, 7}}},
        // A call after the group reports the called pass.
        {"(a)(?1)", 0, "aa", {{0, 2}, {1, 2}}},
        {"(a|b)(?1)", 0, "ab", {{0, 2}, {1, 2}}},
        {"(a)(? 1)", 0, "aa", {{0, 2}}},
        {"(a)(?R1)", 0, "aa", {{0, 2}}},
        {"(a)(b)(?2)", 0, "abb", {{0, 3}, {0, 1}, {2, 3}}},
        {"(a)(?2)(b)", 0, "abb", {{0, 3}, {0, 1}, {2, 3}}},
        // A call may come before the group it calls.
        {"(?1)(a|b)", 0, "ba", {{0, 2}, {1, 2}}},
        {"(?R<x>)(?<x>\\d)", 0, "12", {{0, 2}, {1, 2}}},
        {"(?R'x')(?<x>\\d)", 0, "12", {{0, 2}, {1, 2}}},
        // (?R) and (?0) call the whole pattern.
        {"a(?R)?b", 0, "aaabbb", {{0, 6}}},
        {"a(?0)?b", 0, "xaabb", {{1, 5}}},
        {R"(\((?:[^()]|(?R))*\))", 0, "x(a(b)c)y", {{1, 8}}},
        {"(\\((?:[^()]|(?1))*\\))", 0, "((a)(b))", {{0, 8}, {0, 8}}},
        // A call to a name no group has, or to a number above the group count, matches the
        // empty string.
        {"a(?R<none>)b", 0, "ab", {{0, 2}}},
        {"a(?7)b", 0, "ab", {{0, 2}}},
        // When two groups share a number, a call goes to the unnamed one, which comes first.
        {"(?<1>a)(b)(?1)", 0, "abb", {{0, 3}, {2, 3}}},
        {"(?<1>a)(b)(?1)", 0, "aba", {}},
        // A call cut off by the end of the pattern still calls its group.
        {"(a)(?1", 0, "aa", {{0, 2}, {1, 2}}},
    });
}

// A call that reaches its own group again without consuming text recurses until the engine's
// depth bound, where it fails like a non-match.
TEST(ConformanceRecursion, RecursionWithoutProgressFailsAtTheBound) {
    ExpectMatches({
        {"(?R)", 0, "ab", {}},
        {"a|(?R)", 0, "ba", {{1, 2}}},
        {"(a|(?1)b)", 0, "b", {}},
        {"(a|(?1)b)", 0, "ab", {{0, 1}, {0, 1}}},
        {"x(?R)?y", 0, "xy", {{0, 2}}},
    });
}

// A recursion that consumes text at every level but nests deeper than the engine allows fails
// at the bound: the first match found is then a balanced run around the middle no deeper than
// the bound, or the whole text when the bound is not reached. It never crashes.
TEST(ConformanceRecursion, DeepConsumingRecursionDoesNotCrash) {
    const int half = 5000;
    std::string text = std::string(half, 'a') + std::string(half, 'b');
    CMatchResult result = FirstResult("a(?R)?b", 0, text);
    ASSERT_TRUE(result.IsMatched());
    int depth = half - result.MatchStart();
    EXPECT_GE(depth, 1);
    EXPECT_EQ(result.MatchEnd(), half + depth);
}

}  // namespace
}  // namespace conformance
