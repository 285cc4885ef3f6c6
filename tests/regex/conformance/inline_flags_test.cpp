// Inline flag groups and how far their change reaches: to the end of the enclosing alternation,
// later alternatives included, never outside the enclosing group.

#include "tests/regex/conformance/conformance_support.h"

namespace conformance {
namespace {

TEST(ConformanceInlineFlags, ScopeOfAFlagChange) {
    ExpectMatches({
        // The change reaches the rest of the sequence and every later alternative...
        {"a(?i)b|c", 0, "aB", {{0, 2}}},
        {"a(?i)b|c", 0, "C", {{0, 1}}},
        {"a(?i)b|c", 0, "AB", {}},
        // ...but not the alternatives before it...
        {"a|(?i)b", 0, "A", {}},
        {"a|(?i)b", 0, "B", {{0, 1}}},
        // ...and nothing outside the enclosing group.
        {"(a(?i)b)c", 0, "aBc", {{0, 3}, {0, 2}}},
        {"(a(?i)b)c", 0, "aBC", {}},
        {"((?i)a)b", 0, "Ab", {{0, 2}}},
        {"((?i)a)b", 0, "AB", {}},
        {"(?:a|(?i)b)c", 0, "Bc", {{0, 2}}},
        {"(?:a|(?i)b)c", 0, "BC", {}},
        {"ab(?i)cd", 0, "abCD", {{0, 4}}},
        {"ab(?i)cd", 0, "ABcd", {}},
        // Assertion bodies are groups of their own.
        {"(?<=(?i)A)b", 0, "ab", {{1, 2}}},
        {"(?=(?i)a)a", 0, "A", {}},
        // Each branch of a conditional keeps its flag changes to itself.
        {"(?(5)a|(?i)b)c", 0, "Bc", {{0, 2}}},
        {"(?(5)a|(?i)b)c", 0, "BC", {}},
        {"(?(5)(?i)a|b)", 0, "B", {}},
    });
}

TEST(ConformanceInlineFlags, FlagGroupsWithABody) {
    ExpectMatches({
        {"(?i:a)b", 0, "Ab", {{0, 2}}},
        {"(?i:a)b", 0, "AB", {}},
        // A group right after the letters is the body: (?i(ab)) reads as (?i:(ab)).
        {"(?i(ab))", 0, "AB", {{0, 2}, {0, 2}}},
        {"(?i(a)b)c", 0, "ABc", {{0, 3}, {0, 1}}},
        {"(?i(a)b)c", 0, "ABC", {}},
        {"(?-i:a)b", CASELESS, "aB", {{0, 2}}},
        {"(?-i:a)b", CASELESS, "AB", {}},
    });
}

TEST(ConformanceInlineFlags, EachLetter) {
    ExpectMatches({
        {"(?i)a", 0, "A", {{0, 1}}},
        {"(?I)a", 0, "A", {{0, 1}}},
        {"(?i)[a-c]", 0, "B", {{0, 1}}},
        {"(?s).", 0, "\n", {{0, 1}}},
        {"(?S).", 0, "\n", {{0, 1}}},
        {"(?-s).", DOT_ALL, "\n", {}},
        {"(?m)^b", 0, "a\nb", {{2, 3}}},
        {"(?M)a$", 0, "a\nb", {{0, 1}}},
        {"(?-m)a$", LINE_ANCHORS, "a\na", {{2, 3}}},
        {"a$", LINE_ANCHORS, "a\na", {{0, 1}}},
        // Clearing a flag in a CASELESS compilation makes what follows case-sensitive.
        {"a(?-i)b", CASELESS, "Ab", {{0, 2}}},
        {"a(?-i)b", CASELESS, "AB", {}},
        // - switches to clearing for every letter after it.
        {"(?i-i)a", 0, "A", {}},
        {"(?is-s).", 0, "\n", {}},
        {"(?ms)^.", 0, "\n", {{0, 1}}},
        // Letters that name no flag count for nothing.
        {"(?qi)a", 0, "A", {{0, 1}}},
    });
}

}  // namespace
}  // namespace conformance
