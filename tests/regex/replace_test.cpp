// Replacing matches with `$` placeholders: the output text, the statistics left in the
// result, and the contexts and starts the caller can give.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "regex/regex.h"
#include "tests/regex/regex_test_support.h"

namespace {

/// What one call of Replace gave back.
struct Replaced {
    // Built by ReplaceText from the buffer Replace returned; empty when Replace gave null.
    std::string text;
    // Starts at -1, so a test can tell when the length was never reported.
    int outLength = -1;
    std::vector<int> result;  ///< every item of the working result
};

// Each call gets a result of its own, so the statistics it ends with cannot depend on earlier
// calls; a null context lets Replace search through one of its own.
Replaced RunReplace(const CRegex& regex, const std::string& text, const std::string& replacement,
                    int start, int count, CMatchContext* context = nullptr) {
    Replaced replaced;
    CMatchResult result;
    replaced.text = regex_test::ReplaceText(regex, text, replacement, start, count, &result,
                                            context, &replaced.outLength);
    // Data() to Data() + Count() is every item of the result: the last match's items when the last
    // search matched, then the statistics.
    replaced.result.assign(result.Data(), result.Data() + result.Count());
    return replaced;
}

// A start of -1 means the natural start. Any negative count replaces every match, as -1 and -7
// both show, and 0 replaces none.
struct ReplaceCase {
    const char* pattern;
    int flags;
    const char* text;
    const char* replacement;
    int start;
    int count;
    const char* expected;
};

// Lets gtest name the failing parameter in a readable form instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const ReplaceCase& c) {
    return out << "pattern \"" << c.pattern << "\" flags " << c.flags << " text \"" << c.text
               << "\" replacement \"" << c.replacement << "\" start " << c.start << " count "
               << c.count;
}

}  // namespace

class Replace : public ::testing::TestWithParam<ReplaceCase> {};

// Both forms of the replacement must agree: the long Replace through RunReplace, then ReplaceInto
// with the same start and count.
TEST_P(Replace, ProducesTheExpectedText) {
    const ReplaceCase& c = GetParam();
    CRegex regex(c.pattern, c.flags);
    Replaced replaced = RunReplace(regex, c.text, c.replacement, c.start, c.count);
    EXPECT_EQ(replaced.text, c.expected);
    EXPECT_EQ(replaced.outLength, static_cast<int>(std::strlen(c.expected)));

    // Into a caller's string: the same text and the same statistics, whatever it held before.
    std::string into = "left over";
    // A fresh result, like the one RunReplace uses, so the two lists of statistics can be compared
    // item by item.
    CMatchResult result;
    // The case holds C strings; copies give data() and size() for the length-taking overload.
    const std::string text = c.text;
    const std::string replacement = c.replacement;
    EXPECT_EQ(
        regex.ReplaceInto(into, text.data(), static_cast<int>(text.size()), replacement.data(),
                          static_cast<int>(replacement.size()), c.start, c.count, &result, nullptr),
        ReplaceOutcome::kDone);
    EXPECT_EQ(into, c.expected);
    EXPECT_EQ(std::vector<int>(result.Data(), result.Data() + result.Count()), replaced.result);
}

// An empty regex makes ReplaceInto report kEmptyRegex and clear the string rather than leave the
// old text in it.
TEST(ReplaceOutput, IntoAStringWithAnEmptyRegexLeavesItEmpty) {
    CRegex empty;
    std::string into = "left over";
    EXPECT_EQ(empty.ReplaceInto(into, "abc", 3, "x", 1, -1, -1, nullptr, nullptr),
              ReplaceOutcome::kEmptyRegex);
    EXPECT_EQ(into, "");
}

// A group number is read as far as it names an existing group. With one group, "$1234" gives group
// 1 then the literal "234"; with fifteen groups, "$123" gives group 12 then "3". "$5" with one
// group stays literal. $0 and $00 both give the whole match. "${1}" stays literal, and names in
// braces match without regard to case. $` is everything before the match, not just the text since
// the previous match: "aba" for the second b of "abab". The case "(x)?a" on "a" gives the match
// for $+.
INSTANTIATE_TEST_SUITE_P(
    Placeholders, Replace,
    ::testing::Values(
        ReplaceCase{"b", 0, "abc", "$$", -1, -1, "a$c"},
        ReplaceCase{"b", 0, "abc", "x$", -1, -1, "ax$c"},
        ReplaceCase{"b", 0, "abc", "$q$", -1, -1, "a$q$c"},
        ReplaceCase{"b", 0, "abc", "$$1", -1, -1, "a$1c"},
        ReplaceCase{"b", 0, "abc", "[$&]", -1, -1, "a[b]c"},
        ReplaceCase{"b", 0, "abc", "[$`|$']", -1, -1, "a[a|c]c"},
        ReplaceCase{"b", 0, "abab", "<$`>", -1, -1, "a<a>a<aba>"},
        ReplaceCase{"b", 0, "abab", "<$'>", -1, -1, "a<ab>a<>"},
        ReplaceCase{"b", 0, "abc", "[$_]", -1, -1, "a[abc]c"},
        ReplaceCase{"(b)", 0, "abc", "$10", -1, -1, "ab0c"},
        ReplaceCase{"(b)", 0, "abc", "$5", -1, -1, "a$5c"},
        ReplaceCase{"(b)", 0, "abc", "$0$00$1", -1, -1, "abbbc"},
        ReplaceCase{"(b)", 0, "abc", "$0010", -1, -1, "ab0c"},
        ReplaceCase{"(b)", 0, "abc", "$1234", -1, -1, "ab234c"},
        ReplaceCase{"b", 0, "abc", "$1", -1, -1, "a$1c"},
        ReplaceCase{"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)(m)(n)(o)", 0, "abcdefghijklmno", "$123",
                    -1, -1, "l3"},
        ReplaceCase{"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)(m)(n)(o)", 0, "abcdefghijklmno", "$15$16",
                    -1, -1, "oa6"},
        ReplaceCase{"(b)", 0, "abc", "${1}", -1, -1, "a${1}c"},
        ReplaceCase{"(?<Year>\\d+)", 0, "in 2024!", "<${YEAR}|${year}>", -1, -1, "in <2024|2024>!"},
        ReplaceCase{"(?<Year>\\d+)", 0, "in 2024!", "${none}", -1, -1, "in ${none}!"},
        ReplaceCase{"(?<n>b)", 0, "abc", "${n", -1, -1, "a${nc"},
        ReplaceCase{"(?<n>b)", 0, "abc", "${n\n}", -1, -1, "a${n\n}c"},
        ReplaceCase{"(?<n>b)", 0, "abc", "${}", -1, -1, "a${}c"},
        ReplaceCase{"(a)(b)?(c)?", 0, "a", "[$+]", -1, -1, "[a]"},
        ReplaceCase{"(a)(b)?(c)?", 0, "abc", "[$+]", -1, -1, "[c]"},
        ReplaceCase{"(x)?a", 0, "a", "[$+]", -1, -1, "[a]"},
        ReplaceCase{"(a)|(b)", 0, "b", "[$1|$2]", -1, -1, "[|b]"},
        ReplaceCase{"(\\w+) (\\w+)", 0, "hello world", "$2 $1", -1, -1, "world hello"}));

// A start at or past the end of the text finds nothing. The empty pattern matches once at each of
// the three positions of "ab". In "baa", a* matches empty at 0, then "aa", then empty again at 3,
// giving "-b--".
INSTANTIATE_TEST_SUITE_P(CountsAndStarts, Replace,
                         ::testing::Values(ReplaceCase{"a", 0, "aaa", "b", -1, 1, "baa"},
                                           ReplaceCase{"a", 0, "aaa", "b", -1, -1, "bbb"},
                                           ReplaceCase{"a", 0, "aaa", "b", -1, -7, "bbb"},
                                           ReplaceCase{"a", 0, "aaa", "b", -1, 2, "bba"},
                                           ReplaceCase{"a", 0, "aaa", "b", -1, 0, "aaa"},
                                           ReplaceCase{"a", 0, "aaa", "b", 1, -1, "abb"},
                                           ReplaceCase{"a", 0, "aaa", "b", 3, -1, "aaa"},
                                           ReplaceCase{"a", 0, "aaa", "b", 5, -1, "aaa"},
                                           ReplaceCase{"z", 0, "abc", "y", -1, -1, "abc"},
                                           ReplaceCase{"", 0, "ab", "x", -1, 1, "xab"},
                                           ReplaceCase{"", 0, "ab", "x", -1, -1, "xaxbx"},
                                           ReplaceCase{"", 0, "", "R", -1, -1, "R"},
                                           ReplaceCase{"a*", 0, "baa", "-", -1, -1, "-b--"}));

// Backward, a count of 1 replaces the last match in the text. A start of 2 covers only the first
// two a's, and a start of 9 on "aaa" acts as the end of the text. The spans of $` and $' are still
// those before and after the match.
INSTANTIATE_TEST_SUITE_P(
    Backward, Replace,
    ::testing::Values(ReplaceCase{"b(c)", BACKWARD, "abcabc", "[$1$&]", -1, 1, "abca[cbc]"},
                      ReplaceCase{"b(c)", BACKWARD, "abcabc", "[$1$&]", -1, -1, "a[cbc]a[cbc]"},
                      ReplaceCase{"(b)", BACKWARD, "abc", "<$1|$&|$`|$'>", -1, -1, "a<b|b|a|c>c"},
                      ReplaceCase{"a", BACKWARD, "aaa", "b", 2, -1, "bba"},
                      ReplaceCase{"a", BACKWARD, "aaa", "b", 9, 1, "aab"},
                      ReplaceCase{"", BACKWARD, "ab", "x", -1, -1, "xaxbx"},
                      ReplaceCase{"z", BACKWARD, "abc", "y", -1, -1, "abc"}));

// An empty match is replaced once, also when it is found after failed attempts.
INSTANTIATE_TEST_SUITE_P(EmptyMatches, Replace,
                         ::testing::Values(ReplaceCase{"$", 0, "ab", "!", -1, -1, "ab!"},
                                           ReplaceCase{"\\z", 0, "ab", "!", -1, -1, "ab!"},
                                           ReplaceCase{"(?=b)", 0, "aab", "!", -1, -1, "aa!b"},
                                           ReplaceCase{"$", BACKWARD, "ab", "!", -1, -1, "ab!"},
                                           ReplaceCase{"^", BACKWARD, "ab", "!", -1, -1, "!ab"}));

// The statistics are the output length, the number of matches replaced, and the span of the last
// replacement in the output. Here the second "[cbc]" lies at 7..12 of "a[cbc]a[cbc]".
TEST(ReplaceStatistics, WorkedExampleEveryMatch) {
    CRegex regex("b(c)", 0);
    Replaced replaced = RunReplace(regex, "abcabc", "[$1$&]", -1, -1);
    EXPECT_EQ(replaced.text, "a[cbc]a[cbc]");
    EXPECT_EQ(replaced.outLength, 12);
    // The loop ended with a failed search, so the statistics are the only items.
    EXPECT_EQ(replaced.result, (std::vector<int>{12, 2, 7, 12}));
}

// Count 1 stops after a match, so that match's items come first, with spans 1..3 and 2..3. Then
// come length 9, one replacement, and its span 1..6 in "a[cbc]abc".
TEST(ReplaceStatistics, WorkedExampleFirstMatchKeepsTheMatch) {
    CRegex regex("b(c)", 0);
    Replaced replaced = RunReplace(regex, "abcabc", "[$1$&]", -1, 1);
    EXPECT_EQ(replaced.text, "a[cbc]abc");
    EXPECT_EQ(replaced.result, (std::vector<int>{1, 1, 1, 3, 2, 3, 9, 1, 1, 6}));
}

// Backward, the first replacement made is the text's last match at 4..6, written at 4..9 of
// "abca[cbc]". Replacing all ends with the text's first match, at 1..6 of the output.
TEST(ReplaceStatistics, BackwardSpansAreCountedFromTheStartOfTheOutput) {
    CRegex regex("b(c)", BACKWARD);
    Replaced once = RunReplace(regex, "abcabc", "[$1$&]", -1, 1);
    EXPECT_EQ(once.result, (std::vector<int>{1, 1, 4, 6, 5, 6, 9, 1, 4, 9}));
    Replaced all = RunReplace(regex, "abcabc", "[$1$&]", -1, -1);
    EXPECT_EQ(all.result, (std::vector<int>{12, 2, 1, 6}));
}

// With no replacement the span is empty at the search's start: 0 forward, and the end of the text,
// 3, backward.
TEST(ReplaceStatistics, NothingReplaced) {
    CRegex forward("z", 0);
    EXPECT_EQ(RunReplace(forward, "abc", "y", -1, -1).result, (std::vector<int>{3, 0, 0, 0}));
    CRegex backward("z", BACKWARD);
    EXPECT_EQ(RunReplace(backward, "abc", "y", -1, -1).result, (std::vector<int>{3, 0, 3, 3}));
    // Count 0 makes no search at all; the statistics still replace what the result held.
    CRegex any("a", 0);
    EXPECT_EQ(RunReplace(any, "abc", "y", -1, 0).result, (std::vector<int>{3, 0, 0, 0}));
}

// The second match, at 1..2 of the text, is kept; its replacement lies at 2..4 of "bbbba", and the
// length is 5.
TEST(ReplaceStatistics, CountTwoOfThreeKeepsTheSecondMatch) {
    CRegex regex("a", 0);
    Replaced replaced = RunReplace(regex, "aaa", "bb", -1, 2);
    EXPECT_EQ(replaced.text, "bbbba");
    EXPECT_EQ(replaced.result, (std::vector<int>{1, 0, 1, 2, 5, 2, 2, 4}));
}

// One empty match in the empty text: an output of length 1 with the replacement at 0..1.
TEST(ReplaceStatistics, EmptyTextWithEmptyMatch) {
    CRegex regex("", 0);
    Replaced replaced = RunReplace(regex, "", "R", -1, -1);
    EXPECT_EQ(replaced.text, "R");
    EXPECT_EQ(replaced.result, (std::vector<int>{1, 1, 0, 1}));
}

// Even with nothing replaced, Replace returns a new buffer holding a copy, which the caller
// releases with free.
TEST(ReplaceOutput, NoMatchGivesAnEqualSeparateCopy) {
    CRegex regex("z", 0);
    const char* text = "abc";
    int outLength = 0;
    char* output = regex.Replace(text, 3, "y", 1, &outLength, -1, -1, nullptr, nullptr);
    ASSERT_NE(output, nullptr);
    EXPECT_NE(output, text);
    EXPECT_STREQ(output, "abc");
    EXPECT_EQ(outLength, 3);
    std::free(output);
}

TEST(ReplaceOutput, IntoAStringWhateverRoomItHasAlready) {
    // A string written again and again keeps its storage: the new text is the one Replace gives
    // whether it fits the room the string has, outgrows it on the way (the pieces after the
    // first that does not fit stay in order, small ones included), or is far shorter than what
    // the string held before.
    const std::string page = "<b>x</b> and <b>y</b>, 2019 and 2020." + std::string(200, '.');
    // Each case gives the text ReplaceInto must build, and what the string holds beforehand.
    const struct {
        const char* name;
        const char* pattern;
        int flags;
        std::string text;
        std::string replacement;
        std::string before;
    } cases[] = {
        {"fits the room it gets", "<(/?)b>", 0, page, "<$1strong>", ""},
        {"outgrows it at the first match", "b", 0, page, std::string(500, 'w'), ""},
        {"outgrows it after some matches", "\\d{4}", 0, page, "[$`$`$`$`$`]", ""},
        {"held a longer text before", "<b>", 0, page, "", std::string(5000, 'z')},
        {"held a longer text, then outgrows its room", "\\.", 0, page, "$_!",
         std::string(5000, 'z')},
        {"nothing matches", "q", 0, page, "x", std::string(5000, 'z')},
        {"backward, held a longer text", "\\d", BACKWARD, page, "<$&>", std::string(5000, 'z')},
    };
    // The long form of Replace, through RunReplace, is the reference for both the text and the
    // statistics.
    for (const auto& c : cases) {
        CRegex regex(c.pattern, c.flags);
        const Replaced expected = RunReplace(regex, c.text, c.replacement, -1, -1);
        std::string into = c.before;
        CMatchResult result;
        ASSERT_EQ(regex.ReplaceInto(into, c.text.data(), static_cast<int>(c.text.size()),
                                    c.replacement.data(), static_cast<int>(c.replacement.size()),
                                    -1, -1, &result, nullptr),
                  ReplaceOutcome::kDone)
            << c.name;
        // Comparing with == keeps gtest from printing strings of thousands of bytes when they
        // differ.
        EXPECT_TRUE(into == expected.text) << c.name << ": not the text Replace gives";
        EXPECT_EQ(std::vector<int>(result.Data(), result.Data() + result.Count()), expected.result)
            << c.name;
    }
}

// With explicit lengths, NUL bytes are ordinary characters in the text, the replacement and the
// output.
TEST(ReplaceOutput, LongFormTakesTextsWithNulBytes) {
    CRegex regex("b", 0);
    const char text[] = {'a', '\0', 'b', 'c'};
    const char replacement[] = {'<', '\0', '>'};
    int outLength = 0;
    char* output = regex.Replace(text, 4, replacement, 3, &outLength, -1, -1, nullptr, nullptr);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(std::string(output, static_cast<size_t>(outLength)), std::string("a\0<\0>c", 6));
    std::free(output);
}

// The short form measures both texts up to their NUL.
TEST(ReplaceOutput, ShortFormCountsBothTexts) {
    CRegex regex("(\\d+)", 0);
    CMatchResult result;
    char* output = regex.Replace("a1b22", "<$1>", -1, -1, &result, nullptr);
    ASSERT_NE(output, nullptr);
    EXPECT_STREQ(output, "a<1>b<22>");
    EXPECT_EQ(result.IsMatched(), 9);  // the output length, as the first statistic
    std::free(output);
    // The application's call: neither a result nor a context.
    output = regex.Replace("x7", "#", -1, 1, nullptr, nullptr);
    ASSERT_NE(output, nullptr);
    EXPECT_STREQ(output, "x#");
    std::free(output);
}

// A regex with nothing compiled gives null and leaves the length, the result's one pushed item and
// the context's position as they were.
TEST(ReplaceOutput, EmptyRegexReturnsNullAndTouchesNothing) {
    CRegex empty;
    int outLength = 77;
    CMatchResult result;
    result.Push(5);
    CMatchContext context;
    context.pos = 3;
    EXPECT_EQ(empty.Replace("abc", 3, "x", 1, &outLength, -1, -1, &result, &context), nullptr);
    EXPECT_EQ(outLength, 77);
    EXPECT_EQ(result.Count(), 1);
    EXPECT_EQ(context.pos, 3);
    EXPECT_EQ(empty.Replace("abc", "x", -1, -1, nullptr, nullptr), nullptr);
}

TEST(ReplaceOutput, UnreadableTextsAreTakenAsEmpty) {
    // A null text, or a negative length, is replaced as the empty text instead of being read.
    CRegex regex("", 0);
    int outLength = -1;
    char* output = regex.Replace(nullptr, 5, "x", -4, &outLength, -1, -1, nullptr, nullptr);
    ASSERT_NE(output, nullptr);
    EXPECT_STREQ(output, "");
    EXPECT_EQ(outLength, 0);
    std::free(output);
    output = regex.Replace(nullptr, "<>", -1, -1, nullptr, nullptr);
    ASSERT_NE(output, nullptr);
    EXPECT_STREQ(output, "<>");
    std::free(output);
    // Prepare treats a null text the same way: its context reports a length of 0.
    CMatchContext* context = regex.Prepare(nullptr, 3, -1, nullptr);
    EXPECT_EQ(context->textLength, 0);
    CRegex::DeleteContext(context);
}

// With count 1 the given context stops after the first b, at 1..2, so the next search on it finds
// the second b at 3..4.
TEST(ReplaceContext, GivenContextIsLeftAfterTheLastMatch) {
    CRegex regex("b", 0);
    CMatchContext context;
    const std::string text = "abab";
    Replaced replaced = RunReplace(regex, text, "x", -1, 1, &context);
    EXPECT_EQ(replaced.text, "axab");
    CMatchResult next = regex.Search(&context);
    EXPECT_EQ(next.MatchStart(), 3);
    EXPECT_EQ(next.MatchEnd(), 4);
}

// The count stays 4 each round, so each call replaces the result's items rather than adding to
// them.
TEST(ReplaceContext, GivenContextAndResultServeRepeatedCalls) {
    CRegex regex("(b)", 0);
    CMatchContext context;
    CMatchResult result;
    for (int round = 0; round < 3; ++round) {
        int outLength = 0;
        char* output = regex.Replace("abcb", 4, "[$1]", 4, &outLength, -1, -1, &result, &context);
        ASSERT_NE(output, nullptr);
        EXPECT_STREQ(output, "a[b]c[b]");
        EXPECT_EQ(result.Count(), 4);
        EXPECT_EQ(result.MaxGroupNumber(), 2);
        std::free(output);
    }
}

// The latch holds both threads until each has built its regex, so their first calls of Replace
// start together.
TEST(ReplaceThreads, FirstCallsFromTwoThreadsAtOnce) {
    // Each thread has its own regex; only the shared placeholder regex is common to both.
    std::latch ready(2);
    std::string outputs[2];
    auto work = [&](int index) {
        CRegex regex("(\\w+)", 0);
        ready.arrive_and_wait();
        char* output = regex.Replace("hello world", "<$1>", -1, -1, nullptr, nullptr);
        // A null output would be undefined as a std::string source, so it leaves that thread's
        // string empty and the check below fails.
        if (output != nullptr) {
            outputs[index] = output;
            std::free(output);
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    EXPECT_EQ(outputs[0], "<hello> <world>");
    EXPECT_EQ(outputs[1], "<hello> <world>");
}
