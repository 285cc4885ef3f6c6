// Alternation, sequences, capturing, non-capturing and atomic groups, group numbering and the
// fixed readings of unbalanced or empty constructs.

#include <string>

#include "tests/regex/conformance/conformance_support.h"

namespace conformance {
namespace {

TEST(ConformanceGrammar, AlternationTriesAlternativesInOrder) {
    ExpectMatches({
        {"a|b|c", 0, "xc", {{1, 2}}},
        // The first alternative that succeeds wins, even when a later one is longer.
        {"a|ab", 0, "ab", {{0, 1}}},
        // An alternative is exhausted before the next one is tried.
        {"(?:a|ab)c", 0, "abc", {{0, 3}}},
        {"(a|ab)(c|bcd)(d*)", 0, "abcd", {{0, 4}, {0, 1}, {1, 4}, {4, 4}}},
        // An empty alternative matches the empty string.
        {"a|", 0, "b", {{0, 0}}},
        {"a|", 0, "a", {{0, 1}}},
        {"|a", 0, "a", {{0, 0}}},
    });
}

TEST(ConformanceGrammar, LiteralRunsAndSequences) {
    ExpectMatches({
        {"abc", 0, "xabc", {{1, 4}}},
        {"a(b)", 0, "ab", {{0, 2}, {1, 2}}},
        // A quantifier applies to the last character of a run only.
        {"ab+", 0, "abbb", {{0, 4}}},
        {"ab+", 0, "abab", {{0, 2}}},
    });
}

TEST(ConformanceGrammar, CapturingGroupsAreNumberedByOpeningParenthesis) {
    ExpectMatches({
        {"(a)(?:b)(c)", 0, "abc", {{0, 3}, {0, 1}, {2, 3}}},
        {"((a)b)", 0, "ab", {{0, 2}, {0, 2}, {0, 1}}},
        {"()", 0, "x", {{0, 0}, {0, 0}}},
        // A group that takes no part reads -1, -1.
        {"(a)|b", 0, "b", {{0, 1}, kUnset}},
        // A repeated group reports its last pass.
        {"(a|b)+", 0, "ab", {{0, 2}, {1, 2}}},
        {"(a)+", 0, "aaa", {{0, 3}, {2, 3}}},
        // A record from an earlier pass survives a pass in which the group took no part.
        {"(?:(a)|b)+", 0, "ab", {{0, 2}, {0, 1}}},
    });
}

TEST(ConformanceGrammar, GroupCountOfResult) {
    CRegex regex("(a)(?:b)(c)", 0);
    CMatchResult result = FirstResult(regex, "abc");
    EXPECT_EQ(result.MaxGroupNumber(), 2);
    EXPECT_EQ(regex.GroupCount(), 2);
}

TEST(ConformanceGrammar, AtomicGroupsKeepTheirFirstWay) {
    ExpectMatches({
        // Backtracking into the atomic group undoes it instead of trying ab.
        {"(?>a|ab)c", 0, "abc", {}},
        {"(?>a|ab)b", 0, "ab", {{0, 2}}},
        // Captures made inside are cut away with the atomic group.
        {"(?>(a))c|ab", 0, "ab", {{0, 2}, kUnset}},
        {"(?>a+)a", 0, "aaa", {}},
        {"(?>(a+))b", 0, "aab", {{0, 3}, {0, 2}}},
    });
}

TEST(ConformanceGrammar, FaultyPatternsHaveFixedReadings) {
    ExpectMatches({
        // A closing parenthesis that closes no group ends the pattern.
        {"a)b", 0, "ab", {{0, 1}}},
        {"a)b", 0, "b", {}},
        {"a|b)c|d", 0, "d", {}},
        {"a|b)c|d", 0, "b", {{0, 1}}},
        // A group or flag group cut off by the end of the pattern.
        {"a(", 0, "a", {{0, 1}, {1, 1}}},
        {"a(?", 0, "a", {{0, 1}}},
        {"(?i:ab", 0, "AB", {{0, 2}}},
        {")a", 0, "a", {{0, 0}}},
        // An unclosed group is closed by the end of the pattern.
        {"(ab", 0, "ab", {{0, 2}, {0, 2}}},
        {"((a", 0, "a", {{0, 1}, {0, 1}, {0, 1}}},
        // A quantifier with nothing before it is a literal character.
        {"*a", 0, "*a", {{0, 2}}},
        {"*a", 0, "a", {}},
        {"+", 0, "a+", {{1, 2}}},
        {"?", 0, "a?", {{1, 2}}},
        {"a|*", 0, "*", {{0, 1}}},
        {"(*)", 0, "*", {{0, 1}, {0, 1}}},
        // Another character after (? is a flag letter without effect.
        {"a(?z)b", 0, "ab", {{0, 2}}},
        {"(?z:a)b", 0, "ab", {{0, 2}}},
        {"(?%)a", 0, "a", {{0, 1}}},
        // Relative calls are not syntax: + and - and digits are letters without effect here.
        {"a(?+1)b", 0, "ab", {{0, 2}}},
        {"a(?-1)b", 0, "ab", {{0, 2}}},
        // So (?&name) is a flag group whose m turns on line anchors for the rest.
        {"(?&name)^b", 0, "a\nb", {{2, 3}}},
        // (?x) does not turn on free spacing.
        {"(?x)a b", 0, "a b", {{0, 3}}},
        {"(?x)a b", 0, "ab", {}},
    });
    CRegex regex("(?z:a)b", 0);
    EXPECT_EQ(FirstResult(regex, "ab").MaxGroupNumber(), 0);
}

// Records cut away by an assertion, atomic group, possessive repetition or failed conditional
// leave no trace, even when a record of another group later takes their place on the stack.
TEST(ConformanceGrammar, CutAwayCapturesStayGone) {
    ExpectMatches({
        {"(?:(?=(a))ab|(a)c)", 0, "ac", {{0, 2}, kUnset, {0, 1}}},
        {"(?:(?>(a))b|(a)c)", 0, "ac", {{0, 2}, kUnset, {0, 1}}},
        {"(?:(a)*+b|(a)c)", 0, "ac", {{0, 2}, kUnset, {0, 1}}},
        {"(?:(?(?=(a))ab|zz)|(a)c)", 0, "ac", {{0, 2}, kUnset, {0, 1}}},
        {"(?:(?<=(a))bx|(b)c)", 0, "abc", {{1, 3}, kUnset, {1, 2}}},
    });
}

TEST(ConformanceGrammar, EmptyPatternMatchesEverywhere) {
    ExpectWalks({
        {"", 0, "ab", -1, {{0, 0}, {1, 1}, {2, 2}}},
        {"", 0, "", -1, {{0, 0}}},
        {"()", 0, "a", -1, {{0, 0}, {1, 1}}},
    });
}

// The engine must not exhaust the stack on deeply nested patterns; what a pattern nested past
// the compiler's bound means is the compiler's choice, so only survival is asserted here.
TEST(ConformanceGrammar, DeeplyNestedPatternsDoNotCrash) {
    const int depth = 100000;
    std::vector<std::string> patterns = {
        std::string(depth, '(') + "a",
        std::string(depth, '(') + "a" + std::string(depth, ')'),
    };
    std::string nonCapturing;
    for (int i = 0; i < depth; ++i) {
        nonCapturing += "(?:";
    }
    patterns.push_back(nonCapturing + "a");
    std::string lookaheads;
    for (int i = 0; i < depth; ++i) {
        lookaheads += "(?=";
    }
    patterns.push_back(lookaheads + "a");
    for (const std::string& pattern : patterns) {
        CRegex regex;
        regex.Compile(pattern.data(), static_cast<int>(pattern.size()), 0);
        CMatchResult result = FirstResult(regex, "xa");
        (void)result.IsMatched();
        char* out = regex.Replace("xa", "-", -1, -1, nullptr, nullptr);
        EXPECT_NE(out, nullptr);
        std::free(out);
    }
}

}  // namespace
}  // namespace conformance
