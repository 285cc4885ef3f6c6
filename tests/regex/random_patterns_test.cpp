// Random patterns over the whole syntax, compiled with random flags, then searched match by
// match and replaced on short random texts. Whatever the pattern, compiling succeeds, every
// search ends, what a search reports lies inside the text, and Replace agrees with the
// matches that the searches found.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "regex/regex.h"
#include "tests/regex/regex_test_support.h"
#include "tests/regex/support/random_pattern.h"

namespace {

constexpr int kPatternCount = 120;
constexpr int kTextsPerPattern = 3;
constexpr int kMaxDepth = 3;
constexpr int kMaxTextLength = 24;

using Span = std::pair<int, int>;

/// Checks one search result against the text: every group, the whole match included, either
/// took no part (-1, -1) or lies within the text with its start not after its end.
void ExpectWithinText(const CRegex& regex, const CMatchResult& result, int textLength) {
    ASSERT_EQ(result.MaxGroupNumber(), regex.GroupCount());
    ASSERT_EQ(result.Count(), 2 * regex.GroupCount() + 4);
    ASSERT_GE(result.MatchStart(), 0);
    for (int group = 0; group <= result.MaxGroupNumber(); ++group) {
        const int start = result.GroupStart(group);
        const int end = result.GroupEnd(group);
        if (start == -1 && end == -1) {
            continue;
        }
        EXPECT_LE(0, start) << "group " << group;
        EXPECT_LE(start, end) << "group " << group;
        EXPECT_LE(end, textLength) << "group " << group;
    }
}

/// Every match of `regex` in `text`, in search order. Each search moves on by at least one
/// position, so more than length + 1 matches means a search that repeats itself.
std::vector<Span> CheckedMatches(const CRegex& regex, const std::string& text) {
    const int length = static_cast<int>(text.size());
    std::vector<Span> matches;
    CMatchContext* context = regex.Prepare(text.data(), length, -1, nullptr);
    for (CMatchResult result = regex.Search(context); result.IsMatched() != 0;
         result = regex.Search(context)) {
        ExpectWithinText(regex, result, length);
        matches.emplace_back(result.MatchStart(), result.MatchEnd());
        if (static_cast<int>(matches.size()) > length + 1) {
            ADD_FAILURE() << "more matches than positions";
            break;
        }
    }
    EXPECT_EQ(regex.Search(context).IsMatched(), 0) << "an exhausted context stays exhausted";
    CRegex::DeleteContext(context);
    return matches;
}

/// Printable form of a pattern or text for failure messages: control bytes as \xNN.
std::string Visible(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 32 || c == 127) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

TEST(RandomPatterns, CompileSearchAndReplaceOnShortTexts) {
    std::mt19937 random(20240611);
    for (int i = 0; i < kPatternCount; ++i) {
        const std::string pattern = regex_test::RandomPattern(random, kMaxDepth);
        const int flags = regex_test::RandomFlags(random);
        SCOPED_TRACE("pattern #" + std::to_string(i) + " \"" + Visible(pattern) + "\" flags " +
                     std::to_string(flags));
        CRegex regex;
        regex.Compile(pattern.data(), static_cast<int>(pattern.size()), flags);
        ASSERT_NE(regex.Root(), nullptr) << "every pattern compiles";

        for (int t = 0; t < kTextsPerPattern; ++t) {
            const std::string text = regex_test::RandomText(random, kMaxTextLength);
            SCOPED_TRACE("text \"" + Visible(text) + "\"");
            const std::vector<Span> matches = CheckedMatches(regex, text);
            const int matchCount = static_cast<int>(matches.size());

            // Each match replaced by itself leaves the text as it was, in either direction;
            // overlapping or misordered matches would duplicate or lose characters.
            EXPECT_EQ(regex_test::ReplaceText(regex, text, "$&", -1, -1), text);
            EXPECT_EQ(regex_test::ReplaceText(regex, text, "<$&>", -1, -1).size(),
                      text.size() + 2 * matches.size());

            CMatchResult statistics;
            const std::string replacement = regex_test::RandomReplacement(random);
            int outLength = -1;
            regex_test::ReplaceText(regex, text, replacement, -1, -1, &statistics, nullptr,
                                    &outLength);
            EXPECT_EQ(statistics.IsMatched(), outLength) << "replacement \"" << replacement << "\"";
            EXPECT_EQ(statistics.MaxGroupNumber(), matchCount)
                << "replacement \"" << replacement << "\"";
        }
        if (HasFatalFailure() || HasNonfatalFailure()) {
            return;  // one pattern's report is enough to go on
        }
    }
}
