// Look-ahead and look-behind: they consume nothing, are never backtracked into, keep the
// captures of a positive assertion, and a look-behind may have any length.

#include "tests/regex/conformance/conformance_support.h"

namespace conformance {
namespace {

TEST(ConformanceLookaround, LookAhead) {
    ExpectMatches({
        {"a(?=b)", 0, "acab", {{2, 3}}},
        {"a(?!b)", 0, "aba", {{2, 3}}},
        {"a(?!b)", 0, "ab", {}},
        // A positive look-ahead keeps its captures; a negative one keeps none.
        {"(?=(a))a", 0, "a", {{0, 1}, {0, 1}}},
        {"(?!(a))b", 0, "b", {{0, 1}, kUnset}},
        {R"((?=(\w+))\1:)", 0, "abc:", {{0, 4}, {0, 3}}},
        // An assertion is never backtracked into: the look-ahead keeps its greedy a+, so the
        // reference after one more a can never match.
        {R"((?=(a+))a\1)", 0, "aaa", {}},
        {"(?=)", 0, "x", {{0, 0}}},
        {"(?!)", 0, "x", {}},
    });
}

TEST(ConformanceLookaround, LookBehind) {
    ExpectMatches({
        {"(?<=a)b", 0, "ab", {{1, 2}}},
        {"(?<=ab)c", 0, "xbcabc", {{5, 6}}},
        {"(?<=ab)c", 0, "xbc", {}},
        {"(?<!a)b", 0, "ab", {}},
        {"(?<!a)b", 0, "abcb", {{3, 4}}},
        {"(?<!a)b", 0, "b", {{0, 1}}},
        // Look-behind of any length, including unbounded repetition and alternatives of
        // different lengths.
        {"(?<=a.*)c", 0, "cxxaxxc", {{6, 7}}},
        {"(?<=^a+)b", 0, "aaab", {{3, 4}}},
        {"(?<=^a+)b", 0, "baab", {}},
        {R"((?<=\d{3})x)", 0, "12x123x", {{6, 7}}},
        {"(?<=ab|xyz)c", 0, "xyzc", {{3, 4}}},
        {"(?<=ab|xyz)c", 0, "yzc", {}},
        // The body of a look-behind matches right to left and ends at the current position:
        // its greedy repetition takes as much as it can leftwards.
        {"(?<=(a+))b", 0, "aab", {{2, 3}, {0, 2}}},
        {"(?<=(a+?))b", 0, "aab", {{2, 3}, {1, 2}}},
        {"(?<=(a)(b))c", 0, "abc", {{2, 3}, {0, 1}, {1, 2}}},
        // A look-ahead inside a look-behind looks forward from where the look-behind stands.
        {"(?<=a(?=b)b)c", 0, "abc", {{2, 3}}},
        {R"((?<=(\w))b\1)", 0, "aba", {{1, 3}, {0, 1}}},
        {"(?<=\\bb)c", 0, "abc bc", {{5, 6}}},
    });
}

TEST(ConformanceLookaround, EmptyMatchesOfAssertionsAreReportedOnce) {
    ExpectWalks({
        {"(?=b)", 0, "ab", -1, {{1, 1}}},
        {"(?=b)", 0, "abb", -1, {{1, 1}, {2, 2}}},
        {"(?<=a)", 0, "aba", -1, {{1, 1}, {3, 3}}},
    });
}

}  // namespace
}  // namespace conformance
