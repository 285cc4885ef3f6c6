// The search driver seen from outside: where successive searches begin, how empty matches are
// stepped past, start positions, the match result's layout, empty regexes and recompiling.

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/regex/conformance/conformance_support.h"

namespace conformance {
namespace {

TEST(ConformanceSearch, SuccessiveSearchesWalkThroughTheText) {
    ExpectWalks({
        {"", 0, "ab", -1, {{0, 0}, {1, 1}, {2, 2}}},
        {"a*", 0, "baa", -1, {{0, 0}, {1, 3}, {3, 3}}},
        {"a?", 0, "ab", -1, {{0, 1}, {1, 1}, {2, 2}}},
        {"x*", 0, "ab", -1, {{0, 0}, {1, 1}, {2, 2}}},
        {"a", 0, "aXa", -1, {{0, 1}, {2, 3}}},
        {"aa", 0, "aaaaa", -1, {{0, 2}, {2, 4}}},
        {"b", 0, "a\0b"s, -1, {{2, 3}}},
    });
}

// After a match whose end equals its own start the next search begins one step further, so no
// empty match is reported twice, also when it was found after failed attempts.
TEST(ConformanceSearch, EveryEmptyMatchIsSteppedPast) {
    ExpectWalks({
        {"$", 0, "ab", -1, {{2, 2}}},
        {R"(\z)", 0, "ab", -1, {{2, 2}}},
        {"(?=b)", 0, "ab", -1, {{1, 1}}},
        {"(?=b)", 0, "aab", -1, {{2, 2}}},
        {R"(\b)", 0, "xx ", -1, {{0, 0}, {2, 2}}},
    });
}

TEST(ConformanceSearch, StartPositions) {
    ExpectWalks({
        {"a", 0, "aaa", 1, {{1, 2}, {2, 3}}},
        // Any negative start means the natural start.
        {"a", 0, "ab", -7, {{0, 1}}},
        // A start equal to the length can only find an empty match at the end.
        {"a*", 0, "aa", 2, {{2, 2}}},
        {"a", 0, "aa", 2, {}},
        // A start beyond the text finds nothing, forward.
        {"a*", 0, "aa", 5, {}},
        {"", 0, "aa", 3, {}},
    });
}

// Only the given length of the text is searched.
TEST(ConformanceSearch, TextEndsAtTheGivenLength) {
    CRegex regex("b|$", 0);
    std::string text = "aab";
    CMatchContext* context = regex.Prepare(text.data(), 2, -1, nullptr);
    CMatchResult result = regex.Search(context);
    EXPECT_EQ(result.MatchStart(), 2);
    EXPECT_EQ(result.MatchEnd(), 2);
    EXPECT_EQ(regex.Search(context).IsMatched(), 0);
    CRegex::DeleteContext(context);
}

TEST(ConformanceSearch, ResultLayout) {
    CRegex regex("(a)|(b)|(c)", 0);
    CMatchResult result = FirstResult(regex, "xb");
    ASSERT_EQ(result.IsMatched(), 1);
    EXPECT_EQ(result.MaxGroupNumber(), 3);
    EXPECT_EQ(result.Count(), 2 * 3 + 4);
    EXPECT_EQ(SpansText(SpansOf(result)), SpansText({{1, 2}, kUnset, {1, 2}, kUnset}));
    EXPECT_EQ(result.GroupStart(4), -1);
    EXPECT_EQ(result.GroupEnd(4), -1);

    // Results are plain values.
    CMatchResult copy(result);
    CMatchResult assigned;
    assigned = result;
    EXPECT_EQ(SpansText(SpansOf(copy)), SpansText(SpansOf(result)));
    EXPECT_EQ(SpansText(SpansOf(assigned)), SpansText(SpansOf(result)));
}

TEST(ConformanceSearch, NoMatchIsTheEmptyResult) {
    CRegex regex("z", 0);
    std::string text = "abc";
    CMatchContext* context = regex.Prepare(text.data(), 3, -1, nullptr);
    ASSERT_NE(context, nullptr);
    CMatchResult result = regex.Search(context);
    EXPECT_EQ(result.Count(), 0);
    EXPECT_EQ(result.IsMatched(), 0);
    EXPECT_EQ(result.MaxGroupNumber(), 0);
    EXPECT_EQ(result.MatchStart(), -1);
    EXPECT_EQ(result.MatchEnd(), -1);
    // The context stays exhausted.
    EXPECT_EQ(regex.Search(context).IsMatched(), 0);
    CRegex::DeleteContext(context);
}

TEST(ConformanceSearch, PrepareStartsOverOnTheSameContext) {
    CRegex first("a", 0);
    CRegex second("b+", 0);
    std::string one = "aa";
    std::string two = "xbbx";
    CMatchContext* context = first.Prepare(one.data(), 2, -1, nullptr);
    EXPECT_EQ(first.Search(context).MatchStart(), 0);
    EXPECT_EQ(first.Search(context).MatchStart(), 1);
    EXPECT_EQ(first.Search(context).IsMatched(), 0);
    // Again on the same text, then by another regex over another text.
    EXPECT_EQ(first.Prepare(one.data(), 2, -1, context), context);
    EXPECT_EQ(first.Search(context).MatchStart(), 0);
    EXPECT_EQ(second.Prepare(two.data(), 4, -1, context), context);
    CMatchResult result = second.Search(context);
    EXPECT_EQ(result.MatchStart(), 1);
    EXPECT_EQ(result.MatchEnd(), 3);
    // A backward regex prepares the same context from the end of its text.
    CRegex backward("b", BACKWARD);
    EXPECT_EQ(backward.Prepare(two.data(), 4, -1, context), context);
    EXPECT_EQ(backward.Search(context).MatchStart(), 2);
    EXPECT_EQ(backward.Search(context).MatchStart(), 1);
    EXPECT_EQ(backward.Search(context).IsMatched(), 0);
    CRegex::DeleteContext(context);
    CRegex::DeleteContext(nullptr);
}

TEST(ConformanceSearch, EmptyRegexes) {
    CRegex unset;
    CRegex nullPattern(nullptr, 0);
    CRegex compiled("a", 0);
    compiled.Compile(nullptr, 0, 0);
    CRegex cleared("a", 0);
    cleared.Clear();
    CRegex donor("a", 0);
    std::string text = "aaa";
    for (CRegex* regex : {&unset, &nullPattern, &compiled, &cleared}) {
        EXPECT_EQ(regex->Prepare(text.data(), 3, -1, nullptr), nullptr);
        EXPECT_EQ(regex->Search(nullptr).IsMatched(), 0);
        CMatchContext* context = donor.Prepare(text.data(), 3, -1, nullptr);
        EXPECT_EQ(regex->Search(context).IsMatched(), 0);
        EXPECT_EQ(regex->Replace("aaa", "b", -1, -1, nullptr, nullptr), nullptr);
        EXPECT_EQ(regex->GroupCount(), 0);
        CRegex::DeleteContext(context);
    }
}

TEST(ConformanceSearch, CompilingAgainReplacesTheOldPattern) {
    CRegex regex("(a)(b)", 0);
    EXPECT_EQ(FirstResult(regex, "ab").MaxGroupNumber(), 2);
    regex.Compile("c", 1, CASELESS);
    CMatchResult result = FirstResult(regex, "abC");
    EXPECT_EQ(result.MaxGroupNumber(), 0);
    EXPECT_EQ(result.MatchStart(), 2);
    EXPECT_EQ(FirstResult(regex, "ab").IsMatched(), 0);
    EXPECT_EQ(regex.Flags(), CASELESS);
}

TEST(ConformanceSearch, PatternTextIsNotKeptAfterCompile) {
    char* pattern = static_cast<char*>(std::malloc(4));
    std::memcpy(pattern, "a+b", 4);
    CRegex regex;
    regex.Compile(pattern, 3, 0);
    std::memcpy(pattern, "zzz", 4);
    std::free(pattern);
    CMatchResult result = FirstResult(regex, "xaab");
    EXPECT_EQ(result.MatchStart(), 1);
    EXPECT_EQ(result.MatchEnd(), 4);
}

TEST(ConformanceSearch, CompileReadsOnlyTheGivenLength) {
    CRegex regex;
    regex.Compile("abc", 2, 0);
    CMatchResult result = FirstResult(regex, "abd");
    EXPECT_EQ(result.MatchStart(), 0);
    EXPECT_EQ(result.MatchEnd(), 2);
}

}  // namespace
}  // namespace conformance
