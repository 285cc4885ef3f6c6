// Random patterns over the whole syntax, compiled with random flags, then searched match by
// match and replaced on short random texts. Whatever the pattern, compiling succeeds, every
// search ends (some only at the work limit), what a search reports lies inside the text, and
// Replace agrees with the matches that the searches found: it makes exactly those
// replacements, or, when the searches stopped at the work limit, returns no text at all.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "regex/regex.h"
#include "tests/regex/support/random_pattern.h"

namespace {

constexpr int kPatternCount = 3000;
constexpr int kTextsPerPattern = 3;
constexpr int kMaxDepth = 3;
constexpr int kMaxTextLength = 24;

using Span = std::pair<int, int>;

/// What searching every match found: the matches before any stop, and whether the searches
/// stopped at the work limit.
struct Searched {
    std::vector<Span> matches;
    bool stopped = false;
};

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
Searched CheckedMatches(const CRegex& regex, const std::string& text) {
    const int length = static_cast<int>(text.size());
    Searched searched;
    std::vector<Span>& matches = searched.matches;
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
    searched.stopped = context->WorkLimitReached();
    EXPECT_EQ(regex.Search(context).IsMatched(), 0) << "an exhausted context stays exhausted";
    CRegex::DeleteContext(context);
    return searched;
}

/// Replaces every match; the new text, or nothing when Replace stopped at the work limit
/// (which it must do exactly when the searches did: it runs the same searches).
std::optional<std::string> ReplaceAll(const CRegex& regex, const std::string& text,
                                      const std::string& replacement, bool searchesStopped,
                                      CMatchResult* statistics = nullptr) {
    ReplaceOutcome outcome = ReplaceOutcome::kEmptyRegex;
    int outLength = -1;
    char* out = regex.Replace(text.data(), static_cast<int>(text.size()), replacement.data(),
                              static_cast<int>(replacement.size()), &outLength, -1, -1, statistics,
                              nullptr, &outcome);
    if (searchesStopped) {
        EXPECT_EQ(outcome, ReplaceOutcome::kWorkLimitReached);
        EXPECT_EQ(out, nullptr) << "no partly replaced text";
        std::free(out);
        return std::nullopt;
    }
    EXPECT_EQ(outcome, ReplaceOutcome::kDone);
    if (out == nullptr) {
        ADD_FAILURE() << "Replace returned no text although the searches ended";
        return std::nullopt;
    }
    EXPECT_GE(outLength, 0);
    std::string produced(out, static_cast<size_t>(outLength >= 0 ? outLength : 0));
    EXPECT_EQ(out[produced.size()], '\0') << "the new text ends with a NUL";
    std::free(out);
    if (statistics != nullptr) {
        EXPECT_EQ(statistics->IsMatched(), outLength) << "the statistics start with the length";
    }
    return produced;
}

}  // namespace

TEST(RandomPatterns, CompileSearchAndReplaceOnShortTexts) {
    std::mt19937 random(20240611);
    for (int i = 0; i < kPatternCount; ++i) {
        const std::string pattern = regex_test::RandomPattern(random, kMaxDepth);
        const int flags = regex_test::RandomFlags(random);
        SCOPED_TRACE("pattern #" + std::to_string(i) + " \"" + regex_test::Visible(pattern) +
                     "\" flags " + std::to_string(flags));
        CRegex regex;
        regex.SetWorkLimits(regex_test::SmallWorkLimits());
        regex.Compile(pattern.data(), static_cast<int>(pattern.size()), flags);
        ASSERT_NE(regex.Root(), nullptr) << "every pattern compiles";

        for (int t = 0; t < kTextsPerPattern; ++t) {
            const std::string text = regex_test::RandomText(random, kMaxTextLength);
            SCOPED_TRACE("text \"" + regex_test::Visible(text) + "\"");
            const Searched searched = CheckedMatches(regex, text);
            const size_t matchCount = searched.matches.size();

            // Each match replaced by itself leaves the text as it was, in either direction;
            // overlapping or misordered matches would duplicate or lose characters.
            EXPECT_EQ(ReplaceAll(regex, text, "$&", searched.stopped).value_or(text), text);
            EXPECT_EQ(ReplaceAll(regex, text, "<$&>", searched.stopped).value_or("").size(),
                      searched.stopped ? 0 : text.size() + 2 * matchCount);

            const std::string replacement = regex_test::RandomReplacement(random);
            SCOPED_TRACE("replacement \"" + replacement + "\"");
            CMatchResult statistics;
            if (ReplaceAll(regex, text, replacement, searched.stopped, &statistics)) {
                EXPECT_EQ(statistics.MaxGroupNumber(), static_cast<int>(matchCount))
                    << "one replacement per match";
            }
        }
        if (HasFatalFailure() || HasNonfatalFailure()) {
            return;  // one pattern's report is enough to go on
        }
    }
}
