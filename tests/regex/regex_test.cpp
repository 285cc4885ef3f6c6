/*
 * Tests CRegex as an object: null and empty patterns, compiling again over an existing graph,
 * Clear, pattern lengths, and the independence of the compiled graph from the pattern buffer.
 * FirstSpan prepares a context, runs a single search and renders the outcome as text, so each
 * check reads as one string comparison.
 */
#include "regex/regex.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Returns "empty regex" when Prepare gives no context, "none" when the search finds nothing, and
// otherwise "start-end".
std::string FirstSpan(const CRegex& regex, const char* text) {
    CMatchContext* context = regex.Prepare(text, static_cast<int>(std::strlen(text)), -1, nullptr);
    if (context == nullptr) {
        return "empty regex";
    }
    CMatchResult result = regex.Search(context);
    CRegex::DeleteContext(context);
    if (result.IsMatched() == 0) {
        return "none";
    }
    return std::to_string(result.MatchStart()) + "-" + std::to_string(result.MatchEnd());
}

// A regex with no graph refuses every call: Prepare and Replace give null, Search finds nothing,
// and a name lookup gives -3, the same value an unknown name gets below.
TEST(RegexObject, NullPatternGivesAnEmptyRegex) {
    CRegex regex(nullptr, 0);
    EXPECT_EQ(regex.Root(), nullptr);
    EXPECT_EQ(regex.Prepare("abc", 3, -1, nullptr), nullptr);
    CMatchContext context;
    EXPECT_EQ(regex.Search(&context).IsMatched(), 0);
    EXPECT_EQ(regex.Replace("abc", "x", -1, -1, nullptr, nullptr), nullptr);
    EXPECT_EQ(regex.FindGroupNumber("a"), -3);

    CRegex unset;
    EXPECT_EQ(unset.Root(), nullptr);
    EXPECT_EQ(unset.GroupCount(), 0);
}

TEST(RegexObject, EmptyPatternMatchesEverywhere) {
    CRegex regex("", 0);
    ASSERT_NE(regex.Root(), nullptr);
    EXPECT_EQ(FirstSpan(regex, "ab"), "0-0");
}

TEST(RegexObject, CompilingAgainReplacesTheGraph) {
    CRegex regex("(?<word>a)(b)", CASELESS);
    EXPECT_EQ(regex.GroupCount(), 2);
    // Named groups are numbered after unnamed ones, so "word" is group 2, and the lookup written
    // "WORD" finds it.
    EXPECT_EQ(regex.FindGroupNumber("WORD"), 2);
    regex.Compile("c", 1, BACKWARD);
    EXPECT_EQ(regex.GroupCount(), 0);
    EXPECT_EQ(regex.Flags(), BACKWARD);
    EXPECT_EQ(regex.FindGroupNumber("word"), -3);
    // After compiling again, the flags are just BACKWARD and the old group names are gone.
    // Searching "ABcc" backward finds the last c, 3-4, rather than the one at 2.
    EXPECT_EQ(FirstSpan(regex, "ABcc"), "3-4");
    regex.Compile(nullptr, 0, 0);
    EXPECT_EQ(regex.Root(), nullptr);
    EXPECT_EQ(FirstSpan(regex, "c"), "empty regex");
}

TEST(RegexObject, ClearEmptiesTheRegex) {
    CRegex regex("(?<n>a)", 0);
    regex.Clear();
    EXPECT_EQ(regex.Root(), nullptr);
    EXPECT_EQ(regex.GroupCount(), 0);
    EXPECT_EQ(regex.FindGroupNumber("n"), -3);
    EXPECT_EQ(regex.Prepare("a", 1, -1, nullptr), nullptr);
}

// The pattern buffer is overwritten and freed before any use. The name lookup and the match must
// therefore come from what Compile kept: ab at 1-3, the back-reference at 3-5 and d at 5, giving
// 1-6.
TEST(RegexObject, KeepsNothingOfThePatternText) {
    char* pattern = static_cast<char*>(std::malloc(32));
    std::strcpy(pattern, "(?<name>ab)\\k<name>[cd]");
    CRegex regex;
    regex.Compile(pattern, static_cast<int>(std::strlen(pattern)), 0);
    std::memset(pattern, 'z', 31);
    std::free(pattern);
    EXPECT_EQ(regex.FindGroupNumber("name"), 1);
    EXPECT_EQ(FirstSpan(regex, "xababd"), "1-6");
}

TEST(RegexObject, LengthBoundsThePattern) {
    CRegex regex;
    // Only the first two characters are read, so "ab" matches 1-3 in "xab".
    regex.Compile("abXYZ", 2, 0);
    EXPECT_EQ(FirstSpan(regex, "xab"), "1-3");
    // A negative length makes the pattern empty rather than reading "ab", which is why "b" matches
    // as the empty span 0-0.
    regex.Compile("ab", -5, 0);
    ASSERT_NE(regex.Root(), nullptr);
    EXPECT_EQ(FirstSpan(regex, "b"), "0-0");

    // Embedded NULs count as ordinary characters in both the pattern and the text, so "a\0b"
    // matches 1-4.
    const char withNul[] = {'a', '\0', 'b'};
    regex.Compile(withNul, 3, 0);
    CMatchContext context;
    const char text[] = {'x', 'a', '\0', 'b'};
    regex.Prepare(text, 4, -1, &context);
    CMatchResult result = regex.Search(&context);
    EXPECT_EQ(result.MatchStart(), 1);
    EXPECT_EQ(result.MatchEnd(), 4);
}

TEST(RegexObject, ReplaceWorksThroughTheHeaderAlone) {
    // The named group is numbered after the unnamed one: $1 is the month, ${y} the year.
    CRegex regex("(?<y>\\d+)-(\\d+)", 0);
    // Both -1 arguments give every match a replacement: "2024-05" becomes "05/2024" and "1-2"
    // becomes "2/1".
    char* out = regex.Replace("on 2024-05 and 1-2", "$1/${y}", -1, -1, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "on 05/2024 and 2/1");
    std::free(out);
}

}  // namespace
