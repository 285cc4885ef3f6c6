// Right-to-left matching with BACKWARD: the search runs from the end of the text toward its
// start, sequences run last item first, and groups still report their spans left to right.

#include "tests/regex/conformance/conformance_support.h"

namespace conformance {
namespace {

constexpr int kBack = BACKWARD;

TEST(ConformanceBackward, SearchRunsFromTheEnd) {
    ExpectWalks({
        {"b", kBack, "abc", -1, {{1, 2}}},
        {"a", kBack, "aXa", -1, {{2, 3}, {0, 1}}},
        {"", kBack, "ab", -1, {{2, 2}, {1, 1}, {0, 0}}},
        {"a*", kBack, "baa", -1, {{1, 3}, {1, 1}, {0, 0}}},
        // A start inside the text: matches end at or before it.
        {"a", kBack, "aaa", 2, {{1, 2}, {0, 1}}},
        {"ab", kBack, "abab", 2, {{0, 2}}},
        {"ab", kBack, "abab", 3, {{0, 2}}},
        // A start beyond the text starts at its end.
        {"a", kBack, "aba", 10, {{2, 3}, {0, 1}}},
        {"^", kBack, "ab", -1, {{0, 0}}},
        // From 0 only an empty match at 0 can be found.
        {"a*", kBack, "aa", 0, {{0, 0}}},
        {"a", kBack, "aa", 0, {}},
        {"$", kBack, "ab", -1, {{2, 2}}},
        {R"(\Z)", kBack, "a\n", -1, {{2, 2}, {1, 1}}},
        {R"(\bb)", kBack, "ab b", -1, {{3, 4}}},
    });
}

TEST(ConformanceBackward, GroupsReportLeftToRightSpans) {
    ExpectMatches({
        {"(a)(b)", kBack, "ab", {{0, 2}, {0, 1}, {1, 2}}},
        {"(ab)", kBack, "ab", {{0, 2}, {0, 2}}},
        // The rightmost repetition is matched first, so it is the greedy one.
        {"(a+)(a+)", kBack, "aaaa", {{0, 4}, {0, 1}, {1, 4}}},
        {"(a+)(a+?)", kBack, "aaaa", {{0, 4}, {0, 3}, {3, 4}}},
        {"(a|b)+", kBack, "ab", {{0, 2}, {0, 1}}},
    });
}

TEST(ConformanceBackward, NodesMatchRightToLeft) {
    ExpectMatches({
        {"a+", kBack, "baaa", {{1, 4}}},
        {"abc", kBack, "abcabc", {{3, 6}}},
        {".+", kBack | DOT_ALL, "a\nb", {{0, 3}}},
        {".+", kBack, "a\nb", {{2, 3}}},
        {"a+?", kBack, "aaa", {{2, 3}}},
        // Alternatives are tried in order at each position, and positions come from the end.
        {"a|ab", kBack, "ab", {{0, 2}}},
        {"ab", kBack | CASELESS, "xAB", {{1, 3}}},
        {"[:digit:]+", kBack, "a12b3", {{4, 5}}},
        // A negated set does not match at position 0 right to left.
        {"[^a]", kBack, "a", {}},
        {"[^b]", kBack, "ab", {{0, 1}}},
        // Anchors look at both sides of the position whatever the direction.
        {"^a", kBack, "aba", {{0, 1}}},
        {"a$", kBack, "aba", {{2, 3}}},
        // A look-ahead still looks forward, a look-behind backward.
        {"a(?=b)", kBack, "abab", {{2, 3}}},
        {"(?<=a)b", kBack, "abab", {{3, 4}}},
        {"(?<=(a))b", kBack, "ab", {{1, 2}, {0, 1}}},
        {"(?=(b))a", kBack, "ab", {}},
        {"a(?=(b))", kBack, "ab", {{0, 1}, {1, 2}}},
        // A reference runs after the group only when the group stands to its right, since the
        // items of a sequence run last to first.
        {R"((a)\1)", kBack, "aa", {}},
        {R"(\1(a))", kBack, "aa", {{0, 2}, {1, 2}}},
        {R"(\1(a))", kBack, "ba", {}},
        {"a(?R)?b", kBack, "aabb", {{0, 4}}},
        {"(?:a|ab)c", kBack, "abc", {{0, 3}}},
    });
}

// The backward \s and \S also hold the form feed and the vertical tab; the forward ones do not.
TEST(ConformanceBackward, SpaceClassHoldsFormFeedAndVerticalTabInBothDirections) {
    ExpectMatches({
        {R"(\s)", kBack, "\f", {{0, 1}}},
        {R"(\s)", kBack, "\v", {{0, 1}}},
        {R"(\S)", kBack, "\v", {}},
        {R"(\s)", 0, "\f", {{0, 1}}},
        {R"(\s)", 0, "\v", {{0, 1}}},
        {R"(\S)", 0, "\v", {}},
    });
}

TEST(ConformanceBackward, SearchStartAnchor) {
    ExpectWalks({
        // Items run last to first: a \G written after the a is tested first, at the right end
        // where the search began; one written before it is tested at the left end.
        {R"(a\G)", kBack | SEARCH_ANCHOR, "baa", -1, {{2, 3}, {1, 2}}},
        {R"(\Ga)", kBack | SEARCH_ANCHOR, "aa", -1, {}},
    });
}

}  // namespace
}  // namespace conformance
