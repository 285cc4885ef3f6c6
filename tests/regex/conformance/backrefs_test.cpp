// Back-references by number and by name, references to open groups and to group 0, and the
// fixed readings of references to groups that do not exist.

#include <string>

#include "tests/regex/conformance/conformance_support.h"

namespace conformance {
namespace {

TEST(ConformanceBackrefs, ByNumber) {
    ExpectMatches({
        {R"((a)\1)", 0, "aa", {{0, 2}, {0, 1}}},
        {R"((\w)\1)", 0, "abccd", {{2, 4}, {2, 3}}},
        // A reference to a group without a record fails.
        {R"((a)?b\1)", 0, "b", {}},
        {R"((?:(a)|b)\1)", 0, "bb", {}},
        {R"((?:(a)|b)\1)", 0, "aa", {{0, 2}, {0, 1}}},
        {R"(\1(a))", 0, "aa", {}},
        // A reference repeats the last pass of a repeated group.
        {R"((\w)+\1)", 0, "abcc", {{0, 4}, {2, 3}}},
        // An empty capture makes an empty reference.
        {R"((a*)b\1)", 0, "b", {{0, 1}, {0, 0}}},
        // Inside its own group the reference covers the group's text so far.
        {R"((a\1))", 0, "aa", {{0, 2}, {0, 2}}},
        // \0 refers to group 0: the match so far.
        {R"(ab\0)", 0, "abab", {{0, 4}}},
        {R"(a\0)", 0, "aa", {{0, 2}}},
        // \12 refers to group 12 even with fewer groups; it then never matches.
        {R"((a)\12)", 0, "aa2", {}},
        {R"((a)\12)", 0, "a12", {}},
        {R"(a\9)", 0, "a9", {}},
        // Inside a look-behind the reference is compared right to left, ending at the position.
        {R"((a)b(?<=\1b))", 0, "ab", {{0, 2}}},
        {R"((a)b(?<=\1b))", 0, "bb", {}},
        // Case folding follows the flag where the reference is compiled.
        {R"((a)\1)", CASELESS, "aA", {{0, 2}}},
        {R"((a)\1)", 0, "aA", {}},
        {R"((a)(?i)\1)", 0, "aA", {{0, 2}}},
        {R"((a)(?i:\1))", 0, "aA", {{0, 2}}},
    });
}

// \1234 is the reference \123 followed by the character 4.
TEST(ConformanceBackrefs, NumberHasAtMostThreeDigits) {
    std::string pattern;
    std::string text;
    for (int group = 1; group < 123; ++group) {
        pattern += "(x)";
        text += "x";
    }
    pattern += R"((a)\1234)";
    text += "aa4";
    CMatchResult result = FirstResult(pattern, 0, text);
    ASSERT_TRUE(result.IsMatched());
    EXPECT_EQ(result.MatchStart(), 0);
    EXPECT_EQ(result.MatchEnd(), static_cast<int>(text.size()));
    EXPECT_EQ(result.MaxGroupNumber(), 123);
}

TEST(ConformanceBackrefs, ByName) {
    ExpectMatches({
        {R"((?<x>a)\k<x>)", 0, "aa", {{0, 2}, {0, 1}}},
        {R"((?<x>a)\k'x')", 0, "aa", {{0, 2}}},
        // Names ignore case.
        {R"((?<x>a)\k<X>)", 0, "aa", {{0, 2}}},
        // \g with a name is a back-reference too, not a call.
        {R"((?<x>[ab])\g<x>)", 0, "abb", {{1, 3}, {1, 2}}},
        {R"((?<x>[ab])\g'x')", 0, "abb", {{1, 3}}},
        // A name that is a number is that group's number.
        {R"((a)(b)\k<2>)", 0, "abb", {{0, 3}}},
        {R"((a)(b)\k< 2 >)", 0, "abb", {{0, 3}}},
        {R"((a)(b)\g<1>)", 0, "aba", {{0, 3}}},
        // \k or \g followed by neither a digit nor a delimiter refers to group 0.
        {R"(a\kx)", 0, "aax", {{0, 3}}},
        {R"(a\gx)", 0, "aax", {{0, 3}}},
        // \k and \g followed by digits are numbered references.
        {R"((a)\k1)", 0, "aa", {{0, 2}}},
        {R"((a)\g1)", 0, "aa", {{0, 2}}},
        // A name that no group has never matches.
        {R"(a\k<none>)", 0, "a", {}},
        // A name is a number only when nothing follows the digits.
        {R"((a)\k<1a>)", 0, "aa", {}},
        // A name left open runs to the end of the pattern.
        {R"((?<x>a)\k<x)", 0, "aa", {{0, 2}}},
        {R"(a\k<none>?)", 0, "a", {{0, 1}}},
        // A reference may come before the group it names in the pattern.
        {R"((?:\k<x>b|(?<x>a))+)", 0, "aab", {{0, 3}, {0, 1}}},
    });
}

}  // namespace
}  // namespace conformance
