// Replace: the $ placeholders, counts and start positions, backward replacement, empty
// matches, and the statistics appended to the working result.

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/regex/conformance/conformance_support.h"

namespace conformance {
namespace {

/// The items of a result from `first` on.
std::vector<int> ItemsFrom(const CMatchResult& result, int first) {
    std::vector<int> items;
    for (int i = first; i < result.Count(); ++i) {
        items.push_back(result.GetAt(i, -99));
    }
    return items;
}

/// A pattern of `count` groups, each matching one letter from a on, and the matching text.
std::pair<std::string, std::string> LetterGroups(int count) {
    std::string pattern;
    std::string text;
    for (int i = 0; i < count; ++i) {
        char letter = static_cast<char>('a' + i);
        pattern += std::string("(") + letter + ")";
        text += letter;
    }
    return {pattern, text};
}

TEST(ConformanceReplace, WorkedExample) {
    CRegex regex("b(c)", 0);
    CMatchResult all;
    EXPECT_EQ(ReplaceText(regex, "abcabc", "[$1$&]", -1, -1, &all), "a[cbc]a[cbc]");
    EXPECT_EQ(ItemsFrom(all, 0), (std::vector<int>{12, 2, 7, 12}));
    // Read through the accessors: output length, replacements, span of the latest one.
    EXPECT_EQ(all.IsMatched(), 12);
    EXPECT_EQ(all.MaxGroupNumber(), 2);
    EXPECT_EQ(all.MatchStart(), 7);
    EXPECT_EQ(all.MatchEnd(), 12);

    CMatchResult once;
    EXPECT_EQ(ReplaceText(regex, "abcabc", "[$1$&]", -1, 1, &once), "a[cbc]abc");
    EXPECT_EQ(ItemsFrom(once, 0), (std::vector<int>{1, 1, 1, 3, 2, 3, 9, 1, 1, 6}));
}

TEST(ConformanceReplace, Placeholders) {
    ExpectReplacements({
        {"b", 0, "$$", "abc", -1, -1, "a$c"},
        {"b", 0, "$$1", "abc", -1, -1, "a$1c"},
        {"b", 0, "$$$", "abc", -1, -1, "a$$c"},
        // A $ at the end or before another character stays as written.
        {"b", 0, "x$", "abc", -1, -1, "ax$c"},
        {"b", 0, "$a", "abc", -1, -1, "a$ac"},
        {"b", 0, "$-$ $.", "abc", -1, -1, "a$-$ $.c"},
        {"b", 0, "<$&$&>", "abc", -1, -1, "a<bb>c"},
        // $` and $' take the text before and after the match from the whole subject.
        {"b", 0, "[$`|$']", "abcb", -1, -1, "a[a|cb]c[abc|]"},
        {"b", 0, "<$_>", "abc", -1, -1, "a<abc>c"},
        // Digits: with one group, $10 is group 1 and the character 0; $5 stays $5.
        {"(b)", 0, "[$10]", "abc", -1, -1, "a[b0]c"},
        {"(b)", 0, "[$5]", "abc", -1, -1, "a[$5]c"},
        {"(b)", 0, "[$15]", "abc", -1, -1, "a[b5]c"},
        {"(b)", 0, "[$0|$00]", "abc", -1, -1, "a[b|b]c"},
        {"(b)", 0, "[$01|$001]", "abc", -1, -1, "a[b|b]c"},
        // At most three digits are read: $0001 is group 0 and the character 1.
        {"(b)", 0, "[$0001]", "abc", -1, -1, "a[b1]c"},
        {"(b)", 0, "[$1a]", "abc", -1, -1, "a[ba]c"},
        // Without groups only $0 names one.
        {"b", 0, "[$1|$10|$0]", "abc", -1, -1, "a[$1|$10|b]c"},
        // A group that took no part gives the empty string.
        {"(a)|b", 0, "[$1]", "b", -1, -1, "[]"},
        // $+ is the highest-numbered group that took part, or the whole match.
        {"(a)(x)?(y)?", 0, "[$+]", "a", -1, -1, "[a]"},
        {"(a)(b)?(c)?", 0, "[$+]", "ab", -1, -1, "[b]"},
        {"x(a)?", 0, "[$+]", "x", -1, -1, "[x]"},
        // Braced names are looked up ignoring case; the text is never a number.
        {"(?<Year>\\d+)", 0, "<${year}|${YEAR}>", "y2024", -1, -1, "y<2024|2024>"},
        {"(b)", 0, "[${1}]", "abc", -1, -1, "a[${1}]c"},
        {"(?<x>b)", 0, "[${nope}]", "abc", -1, -1, "a[${nope}]c"},
        {"(b)", 0, "[${}]", "abc", -1, -1, "a[${}]c"},
        {"(?<>b)", 0, "[${}]", "abc", -1, -1, "a[b]c"},
        // The shortest braced run is the name; a brace left open, or closed only on a later
        // line, stays as written.
        {"(?<x>b)", 0, "${x}}", "abc", -1, -1, "ab}c"},
        {"(?<x>b)", 0, "${x", "abc", -1, -1, "a${xc"},
        {"(?<x>b)", 0, "${x\n}", "abc", -1, -1, "a${x\n}c"},
        // Placeholders inside a braced run are not expanded.
        {"(?<x>b)", 0, "${a$&}", "abc", -1, -1, "a${a$&}c"},
    });
}

TEST(ConformanceReplace, ManyGroups) {
    auto [pattern, text] = LetterGroups(15);
    // With fifteen groups $123 is group 12 followed by 3.
    EXPECT_EQ(ReplaceText(pattern, 0, text, "[$123]", -1, -1), "[l3]");
    EXPECT_EQ(ReplaceText(pattern, 0, text, "[$15|$16]", -1, -1), "[o|a6]");
}

TEST(ConformanceReplace, CountsAndStarts) {
    ExpectReplacements({
        {"b", 0, "X", "abcbcb", -1, 0, "abcbcb"},
        {"b", 0, "X", "abcbcb", -1, 2, "aXcXcb"},
        {"b", 0, "X", "abcbcb", -1, -1, "aXcXcX"},
        {"b", 0, "X", "abcbcb", -1, -5, "aXcXcX"},
        {"z", 0, "X", "abc", -1, -1, "abc"},
        // A start inside the text: the text before it is copied unchanged.
        {"b", 0, "X", "abcbcb", 2, -1, "abcXcX"},
        {"b", 0, "X", "abcbcb", 3, 1, "abcXcb"},
        // A start beyond the end of the text replaces nothing.
        {"b", 0, "X", "abc", 4, -1, "abc"},
        {"", 0, "X", "abc", 4, -1, "abc"},
        {"", 0, "X", "abc", 3, -1, "abcX"},
    });
}

TEST(ConformanceReplace, EmptyMatches) {
    ExpectReplacements({
        {"", 0, "-", "ab", -1, -1, "-a-b-"},
        {"a*", 0, "X", "baa", -1, -1, "XbXX"},
        {"a?", 0, "X", "ab", -1, -1, "XXbX"},
        {"a*", 0, "R", "", -1, -1, "R"},
        // An empty match found after failed attempts is replaced once.
        {"$", 0, "!", "ab", -1, -1, "ab!"},
        {R"(\z)", 0, "!", "ab", -1, -1, "ab!"},
        {"(?=b)", 0, "!", "ab", -1, -1, "a!b"},
        {"(?=b)", 0, "!", "abb", -1, -1, "a!b!b"},
        {"$", LINE_ANCHORS, "!", "a\nb", -1, -1, "a!\nb!"},
        {R"(\b)", 0, "|", "ab cd", -1, -1, "|ab| |cd|"},
        // Each search of the replacement loop begins where the previous match ended.
        {R"(\Ga)", SEARCH_ANCHOR, "X", "aaba", -1, -1, "XXba"},
    });
}

TEST(ConformanceReplace, Backward) {
    const int back = BACKWARD;
    ExpectReplacements({
        {"a", back, "<$&>", "aXa", -1, -1, "<a>X<a>"},
        // With count 1 the match nearest the end is replaced.
        {"a", back, "b", "aXa", -1, 1, "aXb"},
        // The program's pieces keep their order.
        {"(a)(b)", back, "$2-$1", "abab", -1, -1, "b-ab-a"},
        {"a", back, "xyz", "a", -1, -1, "xyz"},
        // The text after the start position is copied unchanged.
        {"a", back, "X", "aaa", 2, -1, "XXa"},
        {"", back, "-", "ab", -1, -1, "-a-b-"},
        {"$", back, "!", "ab", -1, -1, "ab!"},
        // $` and $' still mean the text left and right of the match.
        {"b", back, "[$`|$']", "abc", -1, -1, "a[a|c]c"},
        {"z", back, "X", "abc", -1, -1, "abc"},
        {"a*", back, "X", "baa", -1, -1, "XbXX"},
        {"a", back, "X", "aXa", 10, -1, "XXX"},
    });
}

TEST(ConformanceReplace, StatisticsForward) {
    CMatchResult none;
    EXPECT_EQ(ReplaceText("z", 0, "abc", "X", -1, -1, &none), "abc");
    EXPECT_EQ(ItemsFrom(none, 0), (std::vector<int>{3, 0, 0, 0}));

    CMatchResult zero;
    EXPECT_EQ(ReplaceText("b", 0, "abc", "X", -1, 0, &zero), "abc");
    EXPECT_EQ(ItemsFrom(zero, 0), (std::vector<int>{3, 0, 0, 0}));

    // The latest replacement spans [4, 6) of "aXYcXY".
    CMatchResult all;
    EXPECT_EQ(ReplaceText("b", 0, "abcb", "XY", -1, -1, &all), "aXYcXY");
    EXPECT_EQ(ItemsFrom(all, 0), (std::vector<int>{6, 2, 4, 6}));
}

TEST(ConformanceReplace, StatisticsBackward) {
    CMatchResult none;
    EXPECT_EQ(ReplaceText("z", BACKWARD, "abc", "X", -1, -1, &none), "abc");
    EXPECT_EQ(ItemsFrom(none, 0), (std::vector<int>{3, 0, 3, 3}));

    // The latest replacement is the leftmost: [0, 3) of "<a>X<a>".
    CMatchResult all;
    EXPECT_EQ(ReplaceText("a", BACKWARD, "aXa", "<$&>", -1, -1, &all), "<a>X<a>");
    EXPECT_EQ(ItemsFrom(all, 0), (std::vector<int>{7, 2, 0, 3}));

    // Stopped by the count: the last match (2 to 3) stays, the statistics follow it.
    CMatchResult once;
    EXPECT_EQ(ReplaceText("a", BACKWARD, "aXa", "b", -1, 1, &once), "aXb");
    EXPECT_EQ(ItemsFrom(once, 0), (std::vector<int>{1, 0, 2, 3, 3, 1, 2, 3}));
}

TEST(ConformanceReplace, CopiesWithoutMatchesAreSeparate) {
    CRegex regex("z", 0);
    const char* text = "abc";
    int outLength = -1;
    char* out = regex.Replace(text, 3, "X", 1, &outLength, -1, -1, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out, text);
    EXPECT_EQ(outLength, 3);
    EXPECT_EQ(std::string(out), "abc");
    std::free(out);
}

TEST(ConformanceReplace, LongFormCarriesNulBytes) {
    CRegex regex("\\x00", 0);
    EXPECT_EQ(ReplaceText(regex, "a\0b\0"s, "-", -1, -1), "a-b-");
    CRegex letter("b", 0);
    EXPECT_EQ(ReplaceText(letter, "abc", "x\0y"s, -1, -1), "ax\0yc"s);
}

TEST(ConformanceReplace, ShortForm) {
    CRegex regex("(\\w+)@(\\w+)", 0);
    char* out = regex.Replace("mail bob@host now", "$2 at $1", -1, -1, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "mail host at bob now");
    std::free(out);
}

TEST(ConformanceReplace, EmptyRegexTouchesNothing) {
    CRegex empty;
    CRegex other("(b)", 0);
    CMatchResult result = FirstResult(other, "abc");
    std::vector<int> before = ItemsFrom(result, 0);
    int outLength = 77;
    EXPECT_EQ(empty.Replace("abc", 3, "X", 1, &outLength, -1, -1, &result, nullptr), nullptr);
    EXPECT_EQ(outLength, 77);
    EXPECT_EQ(ItemsFrom(result, 0), before);
}

// A given context is left prepared over the text, positioned after the last match.
TEST(ConformanceReplace, GivenContextContinuesAfterTheLastMatch) {
    CRegex regex("b", 0);
    std::string text = "abcabc";
    CMatchContext* context = regex.Prepare(text.data(), 6, -1, nullptr);
    EXPECT_EQ(ReplaceText(regex, text, "X", -1, 1, nullptr, context), "aXcabc");
    CMatchResult next = regex.Search(context);
    EXPECT_EQ(next.MatchStart(), 4);
    EXPECT_EQ(next.MatchEnd(), 5);
    EXPECT_EQ(ReplaceText(regex, text, "X", -1, -1, nullptr, context), "aXcaXc");
    EXPECT_EQ(regex.Search(context).IsMatched(), 0);
    CRegex::DeleteContext(context);
}

}  // namespace
}  // namespace conformance
