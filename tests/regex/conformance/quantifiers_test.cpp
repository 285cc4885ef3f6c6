// Greedy, lazy, possessive and exact repetition, the brace forms and their fixed readings, and
// the engine's own rules for empty passes and reworked passes.

#include <string>

#include "tests/regex/conformance/conformance_support.h"

namespace conformance {
namespace {

TEST(ConformanceQuantifiers, GreedyLazyPossessive) {
    ExpectMatches({
        {"a*", 0, "aaa", {{0, 3}}},
        {"a*?", 0, "aaa", {{0, 0}}},
        {"a+?", 0, "aaa", {{0, 1}}},
        {"a??", 0, "a", {{0, 0}}},
        {"a?", 0, "a", {{0, 1}}},
        // The lazy repetition takes one more pass per retry.
        {"a*?b", 0, "aab", {{0, 3}}},
        {"a.*b", 0, "axbxb", {{0, 5}}},
        {"a.*?b", 0, "axbxb", {{0, 3}}},
        {"(a+)+b", 0, "aaab", {{0, 4}, {0, 3}}},
        // A possessive repetition gives nothing back.
        {"a*+a", 0, "aaa", {}},
        {"a?+a", 0, "a", {}},
        {"a?+", 0, "a", {{0, 1}}},
        {"a*+b", 0, "aab", {{0, 3}}},
        // A possessive repetition does not rework its passes either.
        {"(?:a|ab)++c", 0, "abc", {}},
        {"(a|ab){2}", 0, "abab", {{0, 3}, {2, 3}}},
        {"(a)??b", 0, "ab", {{0, 2}, {0, 1}}},
        // Backtracking past a possessive repetition drops the captures made inside it.
        {"(a)*+", 0, "aa", {{0, 2}, {1, 2}}},
        {"abc*", 0, "abccc", {{0, 5}}},
        {"abc*", 0, "ab", {{0, 2}}},
        {"(abc)*", 0, "abcabc", {{0, 6}, {3, 6}}},
        {"a{1,3}b", 0, "aaaab", {{1, 5}}},
    });
}

TEST(ConformanceQuantifiers, BraceForms) {
    const std::string hundredFifty(150, 'a');
    ExpectMatches({
        {"a{3}", 0, "aaaa", {{0, 3}}},
        {"a{2,}", 0, "aaaa", {{0, 4}}},
        {"a{2,4}?", 0, "aaaa", {{0, 2}}},
        {"a{2,4}+a", 0, "aaaa", {}},
        {"a{2,4}+a", 0, "aaaaa", {{0, 5}}},
        {"a{0}", 0, "a", {{0, 0}}},
        {"a{0,0}", 0, "a", {{0, 0}}},
        {"a{0,1}", 0, "a", {{0, 1}}},
        {"a{3}", 0, "aa", {}},
        {"a{2,}?", 0, "aaaa", {{0, 2}}},
        {"(ab)*?c", 0, "ababc", {{0, 5}, {2, 4}}},
        // Spaces around the numbers are allowed.
        {"a{ 2 , 4 }", 0, "aaaaa", {{0, 4}}},
        {"a{1, 3}", 0, "aaaa", {{0, 3}}},
        // A brace whose content does not start with a number reads as {0}: the atom is dropped.
        {"ba{x}c", 0, "bc", {{0, 2}}},
        {"ba{}c", 0, "bc", {{0, 2}}},
        {"ba{,4}c", 0, "bc", {{0, 2}}},
        {"ba{,4}c", 0, "bac", {}},
        {"ba{", 0, "ba", {{0, 1}}},
        // Counts have at most three digits; what follows them in the braces is ignored.
        {"a{1000}", 0, hundredFifty, {{0, 100}}},
        {"a{1000,2000}", 0, hundredFifty, {{0, 100}}},
        {"a{0012}", 0, "aa", {{0, 1}}},
        // A number followed by a comma and no number is unbounded.
        {"a{2,x}", 0, "aaaa", {{0, 4}}},
        // A maximum below the minimum is raised to it.
        {"a{4,2}", 0, "aaaaa", {{0, 4}}},
        {"a{4,2}", 0, "aaa", {}},
        // A ? or + after an exact count is dropped: not lazy, not possessive, not literal.
        {"a{2}?b", 0, "aab", {{0, 3}}},
        {"a{2}+b", 0, "aab", {{0, 3}}},
        {"a{2}?", 0, "aaa", {{0, 2}}},
        // A brace with nothing before it is literal text.
        {"{2}", 0, "x{2}", {{1, 4}}},
        {"x{2}{3}", 0, "xx{3}", {{0, 5}}},
        // One quantifier per atom: a second one is a literal character.
        {"a**", 0, "aa*", {{0, 3}}},
        {"a**", 0, "aa", {}},
        {"a+?+", 0, "a+", {{0, 2}}},
        {"a?*", 0, "b*", {{1, 2}}},
    });
}

TEST(ConformanceQuantifiers, EmptyAndReworkedPasses) {
    ExpectMatches({
        // After its only pass is reworked from a to ab, a greedy repetition attempts no further
        // pass, and giving that pass back leaves none: the match is ac at 2, not abac at 0.
        {"(?:a|ab)*c", 0, "abac", {{2, 4}}},
        {"(a|ab)*c", 0, "abac", {{2, 4}, {2, 3}}},
        // The lazy repetition adds a pass after reworking one.
        {"(?:a|ab)*?c", 0, "abac", {{0, 4}}},
        // Mandatory passes are reworked as a whole and the optional ones taken again after.
        {"(?:a|ab)+c", 0, "abac", {{0, 4}}},
        {"(?:a|ab){2}c", 0, "abac", {{0, 4}}},
        // An optional pass that matches empty is reworked until it consumes a character.
        {"(|a)*", 0, "aa", {{0, 2}, {1, 2}}},
        {"(a?)*", 0, "aa", {{0, 2}, {1, 2}}},
        {"(?:)*", 0, "x", {{0, 0}}},
        // Mandatory passes may be empty.
        {"(?:){3}", 0, "x", {{0, 0}}},
        {"(a?){3}", 0, "a", {{0, 1}, {1, 1}}},
    });
}

TEST(ConformanceQuantifiers, QuantifiersAfterOtherAtoms) {
    ExpectMatches({
        {"[ab]{2}", 0, "xaba", {{1, 3}}},
        {"(?:ab){2}", 0, "abab", {{0, 4}}},
        {"(a)\\1{2}", 0, "aaa", {{0, 3}, {0, 1}}},
        // An anchor or an inline flag group repeated: passes that consume nothing are not
        // taken, so the repetition matches the empty string.
        {"^*a", 0, "ba", {{1, 2}}},
        {"a(?i)*b", 0, "aB", {{0, 2}}},
    });
}

}  // namespace
}  // namespace conformance
