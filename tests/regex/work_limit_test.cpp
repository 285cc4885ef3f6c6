// The work limit: searches and replacements with patterns that backtrack without end stop and
// say so, ordinary searches are not stopped, and callers can set the limits.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "regex/regex.h"
#include "tests/regex/regex_test_support.h"

namespace {

/// What searching a whole text match by match came to.
struct SearchOutcome {
    int matches = 0;
    bool stopped = false;
};

SearchOutcome SearchAll(const CRegex& regex, const std::string& text) {
    SearchOutcome outcome;
    CMatchContext context;
    regex.Prepare(text.data(), static_cast<int>(text.size()), -1, &context);
    while (regex.Search(&context).IsMatched() != 0) {
        ++outcome.matches;
    }
    outcome.stopped = context.WorkLimitReached();
    // A stopped context stays stopped and finds nothing more until it is prepared again.
    EXPECT_EQ(regex.Search(&context).IsMatched(), 0);
    EXPECT_EQ(context.WorkLimitReached(), outcome.stopped);
    return outcome;
}

CWorkLimits Limits(std::int64_t attempt, std::int64_t base, std::int64_t perByte) {
    CWorkLimits limits;
    limits.attemptSteps = attempt;
    limits.searchBaseSteps = base;
    limits.searchStepsPerByte = perByte;
    return limits;
}

struct RunawayCase {
    const char* name;
    const char* pattern;
    std::string text;
};

std::ostream& operator<<(std::ostream& out, const RunawayCase& c) {
    return out << c.name;
}

/// A text of `length` bytes repeating `unit`, followed by `tail`.
std::string Repeated(const std::string& unit, size_t length, const std::string& tail = "") {
    std::string text;
    while (text.size() < length) {
        text += unit;
    }
    text.resize(length);
    return text + tail;
}

constexpr size_t kMegabyte = 1 << 20;

}  // namespace

class RunawayPattern : public ::testing::TestWithParam<RunawayCase> {};

TEST_P(RunawayPattern, SearchStopsAndReportsIt) {
    const RunawayCase& c = GetParam();
    CRegex regex(c.pattern, 0);
    const SearchOutcome outcome = SearchAll(regex, c.text);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.matches, 0);
}

TEST_P(RunawayPattern, ReplaceStopsAndReturnsNoText) {
    const RunawayCase& c = GetParam();
    CRegex regex(c.pattern, 0);
    // Lower limits than the defaults, to keep the test quick: the search test above shows that
    // the defaults stop these patterns.
    regex.SetWorkLimits(Limits(100'000, 1'000'000, 1));
    CMatchResult result;
    CMatchContext context;
    ReplaceOutcome outcome = ReplaceOutcome::kDone;
    int outLength = -7;
    char* out = regex.Replace(c.text.data(), static_cast<int>(c.text.size()), "x", 1, &outLength,
                              -1, -1, &result, &context, &outcome);
    EXPECT_EQ(out, nullptr);
    std::free(out);
    EXPECT_EQ(outcome, ReplaceOutcome::kWorkLimitReached);
    EXPECT_EQ(outLength, -7) << "no length is reported for a text that was not made";
    EXPECT_EQ(result.Count(), 0) << "no statistics for a replacement that did not finish";
    EXPECT_TRUE(context.WorkLimitReached());
    // The forms without an outcome return no text either, so a caller cannot take a partly
    // replaced text for the finished one.
    EXPECT_EQ(regex.Replace(c.text.c_str(), "x", -1, -1, nullptr, nullptr), nullptr);
    std::string into = "left over";
    EXPECT_EQ(regex.ReplaceInto(into, c.text.data(), static_cast<int>(c.text.size()), "x", 1, -1,
                                -1, &result, nullptr),
              ReplaceOutcome::kWorkLimitReached);
    EXPECT_EQ(into, "") << "no part of a replacement that did not finish";
    EXPECT_EQ(result.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    WorkLimit, RunawayPattern,
    ::testing::Values(
        // Found among random patterns of the syntax: recursion without end on tiny texts.
        RunawayCase{"RecursionOfTheWholePattern", "\\w*(?R)+(?'n'\\E{1,2}\\b++{1,}+?", "bb11"},
        RunawayCase{"LazyRecursion", "b?\?(?R){1,2}(?g)?\?", "(bb(a "},
        // Nested repetitions that split a run in ways that grow with its length; the
        // back-reference keeps the search from remembering failed states (without it these
        // answer, see remembering_test.cpp).
        RunawayCase{"WordsToTheEndOfALongLine", "(\\w+\\s?)+$\\1", Repeated("a", 2000, "!")},
        RunawayCase{"NestedPlusOnAMegabyte", "(x+x+)+y\\1", Repeated("x", kMegabyte)},
        RunawayCase{"AlternativesOnAMegabyte", "(a|aa)+b\\1", Repeated("a", kMegabyte)}),
    [](const ::testing::TestParamInfo<RunawayCase>& info) { return info.param.name; });

TEST(WorkLimit, OrdinaryPatternOnALargeTextIsNotStopped) {
    // About 1 MB of page-like text with an address every 128 bytes.
    const std::string unit =
        "<p class=\"note\">Write to mail.me@example.org about the 1999 report, "
        "then see <a href=\"/x\">more</a>.</p>\n";
    std::string text;
    int addresses = 0;
    while (text.size() < kMegabyte) {
        text += unit;
        ++addresses;
    }
    CRegex regex("[\\w.+-]+@[\\w-]+\\.[\\w.-]+", 0);
    const SearchOutcome outcome = SearchAll(regex, text);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.matches, addresses);

    ReplaceOutcome replaced = ReplaceOutcome::kTooLong;
    int outLength = 0;
    char* out = regex.Replace(text.data(), static_cast<int>(text.size()), "$&", 2, &outLength, -1,
                              -1, nullptr, nullptr, &replaced);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(replaced, ReplaceOutcome::kDone);
    EXPECT_EQ(std::string(out, static_cast<size_t>(outLength)), text);
    std::free(out);
}

TEST(WorkLimit, LowAttemptLimitStopsAnOrdinarySearch) {
    CRegex regex("a+b", 0);
    // One attempt over "aaaaab" takes a step for the root, one per a and one for the b. Plain
    // backtracking stops there; a search that remembers failed states after the stop is
    // bounded by the search budget alone and finishes.
    CWorkLimits plain = Limits(5, kNoWorkLimit, 0);
    plain.memoAfterSteps = kNoWorkLimit;
    regex.SetWorkLimits(plain);
    EXPECT_TRUE(SearchAll(regex, "aaaaab").stopped);
    regex.SetWorkLimits(Limits(5, kNoWorkLimit, 0));
    EXPECT_FALSE(SearchAll(regex, "aaaaab").stopped);
    regex.SetWorkLimits(Limits(100, kNoWorkLimit, 0));
    const SearchOutcome outcome = SearchAll(regex, "aaaaab");
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.matches, 1);
}

TEST(WorkLimit, SearchBudgetStopsASequenceOfCheapAttempts) {
    CRegex regex("b", 0);
    const std::string text = Repeated("ab", 2000);
    // Each attempt is cheap, but all of them together need more than 500 steps.
    regex.SetWorkLimits(Limits(kNoWorkLimit, 500, 0));
    SearchOutcome outcome = SearchAll(regex, text);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_GT(outcome.matches, 0) << "the matches found before the stop are reported";
    EXPECT_LT(outcome.matches, 1000);

    // The budget grows with the text: with enough steps per byte the same search finishes.
    regex.SetWorkLimits(Limits(kNoWorkLimit, 500, 1));
    outcome = SearchAll(regex, text);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.matches, 1000);
}

TEST(WorkLimit, NegativeLimitsStopEverySearchAtOnce) {
    CRegex regex("", 0);
    regex.SetWorkLimits(Limits(-1, kNoWorkLimit, 0));
    EXPECT_TRUE(SearchAll(regex, "").stopped);
    regex.SetWorkLimits(Limits(kNoWorkLimit, -5, -5));
    EXPECT_TRUE(SearchAll(regex, "abc").stopped);
}

TEST(WorkLimit, LimitsBelongToTheRegexAndOutliveCompile) {
    CRegex regex("a", 0);
    EXPECT_EQ(regex.WorkLimits().attemptSteps, 10'000'000);
    regex.SetWorkLimits(Limits(3, 4, 5));
    regex.Compile("b", 1, 0);
    regex.Clear();
    EXPECT_EQ(regex.WorkLimits().attemptSteps, 3);
    EXPECT_EQ(regex.WorkLimits().searchBaseSteps, 4);
    EXPECT_EQ(regex.WorkLimits().searchStepsPerByte, 5);
}

TEST(WorkLimit, PrepareGivesAStoppedContextAFreshBudget) {
    CRegex runaway("(x+x+)+y\\1", 0);
    CRegex plain("x", 0);
    const std::string text = Repeated("x", 200);
    CMatchContext context;
    runaway.SetWorkLimits(Limits(1000, kNoWorkLimit, 0));
    runaway.Prepare(text.data(), static_cast<int>(text.size()), -1, &context);
    EXPECT_EQ(runaway.Search(&context).IsMatched(), 0);
    EXPECT_TRUE(context.WorkLimitReached());
    plain.Prepare(text.data(), static_cast<int>(text.size()), -1, &context);
    EXPECT_FALSE(context.WorkLimitReached());
    CMatchResult result = plain.Search(&context);
    EXPECT_EQ(result.MatchStart(), 0);
    EXPECT_EQ(result.MatchEnd(), 1);
}

TEST(WorkLimit, StopInsideALookAroundIsNotTakenForItsOutcome) {
    // The negative look-ahead's body runs out of steps; had the refusal been read as "the body
    // does not match", the look-ahead would hold and the x after it would match.
    CRegex regex("(?!(x+x+)+y\\1)x", 0);
    regex.SetWorkLimits(Limits(2000, kNoWorkLimit, 0));
    const SearchOutcome outcome = SearchAll(regex, Repeated("x", 100));
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.matches, 0);
}

TEST(WorkLimit, RememberingLiftsTheAttemptLimitButNotTheSearchBudget) {
    const std::string text = Repeated("x", 3000);
    CRegex regex("(x+x+)+y", 0);
    // The attempt limit stops the first attempt; the search then remembers and answers.
    regex.SetWorkLimits(Limits(1000, kNoWorkLimit, 0));
    SearchOutcome outcome = SearchAll(regex, text);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.matches, 0);
    // Switched off, the same search stops as plain backtracking does.
    CWorkLimits plain = Limits(1000, kNoWorkLimit, 0);
    plain.memoAfterSteps = kNoWorkLimit;
    regex.SetWorkLimits(plain);
    EXPECT_TRUE(SearchAll(regex, text).stopped);
    // The search budget holds while remembering.
    CWorkLimits small = Limits(kNoWorkLimit, 2000, 0);
    small.memoAfterSteps = 0;
    small.memoAfterStepsPerByte = 0;
    regex.SetWorkLimits(small);
    EXPECT_TRUE(SearchAll(regex, text).stopped);
}

TEST(WorkLimit, ReplaceReportsItsOutcome) {
    CRegex regex("a", 0);
    ReplaceOutcome outcome = ReplaceOutcome::kWorkLimitReached;
    int outLength = 0;
    char* out = regex.Replace("bab", 3, "c", 1, &outLength, -1, -1, nullptr, nullptr, &outcome);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out), "bcb");
    EXPECT_EQ(outcome, ReplaceOutcome::kDone);
    std::free(out);

    // A low search budget stops a replacement of many cheap matches half-way.
    regex.SetWorkLimits(Limits(kNoWorkLimit, 20, 0));
    const std::string many = Repeated("a", 100);
    out = regex.Replace(many.data(), 100, "c", 1, &outLength, -1, -1, nullptr, nullptr, &outcome);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(outcome, ReplaceOutcome::kWorkLimitReached);
    // Replacing only the first match needs few steps and finishes.
    out = regex.Replace(many.data(), 100, "c", 1, &outLength, -1, 1, nullptr, nullptr, &outcome);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(outcome, ReplaceOutcome::kDone);
    EXPECT_EQ(std::string(out), "c" + many.substr(1));
    std::free(out);

    CRegex empty(nullptr, 0);
    EXPECT_EQ(empty.Replace("a", 1, "b", 1, &outLength, -1, -1, nullptr, nullptr, &outcome),
              nullptr);
    EXPECT_EQ(outcome, ReplaceOutcome::kEmptyRegex);
}
