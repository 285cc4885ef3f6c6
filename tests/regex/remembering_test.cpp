// Searches that remember failed states against plain backtracking: the same matches, groups
// and replacements wherever plain backtracking finishes, on random patterns of the grammar in
// every direction and with every flag, and on loops built to backtrack heavily. Then the
// patterns that once stopped at the work limit on 1 MB texts answer without stopping.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "regex/regex.h"
#include "tests/regex/support/random_pattern.h"

namespace {

/// Every match of a search sequence, each as its groups' spans, or that it stopped.
struct Outcome {
    std::vector<std::vector<int>> matches;
    bool stopped = false;
    bool remembered = false;
};

CWorkLimits Limits(bool remember) {
    CWorkLimits limits = regex_test::SmallWorkLimits();
    limits.memoAfterSteps = remember ? 0 : kNoWorkLimit;
    limits.memoAfterStepsPerByte = 0;
    return limits;
}

Outcome Run(CRegex& regex, const std::string& text, bool remember) {
    regex.SetWorkLimits(Limits(remember));
    Outcome outcome;
    CMatchContext context;
    regex.Prepare(text.data(), static_cast<int>(text.size()), -1, &context);
    for (CMatchResult result = regex.Search(&context); result.IsMatched() != 0;
         result = regex.Search(&context)) {
        std::vector<int> spans;
        for (int group = 0; group <= regex.GroupCount(); ++group) {
            spans.push_back(result.GroupStart(group));
            spans.push_back(result.GroupEnd(group));
        }
        outcome.matches.push_back(spans);
        if (outcome.matches.size() > text.size() + 1) {
            ADD_FAILURE() << "more matches than positions";
            break;
        }
    }
    outcome.stopped = context.WorkLimitReached();
    outcome.remembered = context.memoActive;
    return outcome;
}

/// The text Replace makes, or "<none>" when it returned none.
std::string Replaced(CRegex& regex, const std::string& text, const std::string& replacement,
                     bool remember) {
    regex.SetWorkLimits(Limits(remember));
    int length = 0;
    char* out =
        regex.Replace(text.data(), static_cast<int>(text.size()), replacement.data(),
                      static_cast<int>(replacement.size()), &length, -1, -1, nullptr, nullptr);
    if (out == nullptr) {
        return "<none>";
    }
    std::string produced(out, static_cast<size_t>(length));
    std::free(out);
    return produced;
}

/// Compares both searches of `pattern` with `flags` on `text`, and one replacement. Returns
/// whether the remembering search did remember.
bool ExpectSameAsPlain(const std::string& pattern, int flags, const std::string& text,
                       const std::string& replacement) {
    SCOPED_TRACE("pattern \"" + regex_test::Visible(pattern) + "\" flags " + std::to_string(flags) +
                 " text \"" + regex_test::Visible(text) + "\" replacement \"" + replacement + "\"");
    CRegex regex;
    regex.Compile(pattern.data(), static_cast<int>(pattern.size()), flags);
    const Outcome plain = Run(regex, text, false);
    const Outcome remembering = Run(regex, text, true);
    if (plain.stopped) {
        // Plain backtracking gave no answer; remembering may give one, but only as far as
        // plain backtracking got are the two comparable.
        for (size_t i = 0; i < plain.matches.size() && i < remembering.matches.size(); ++i) {
            EXPECT_EQ(plain.matches[i], remembering.matches[i]) << "match " << i;
        }
        return remembering.remembered;
    }
    EXPECT_FALSE(remembering.stopped);
    EXPECT_EQ(plain.matches, remembering.matches);
    EXPECT_EQ(Replaced(regex, text, replacement, false), Replaced(regex, text, replacement, true));
    return remembering.remembered;
}

/// A text of up to `maxLength` bytes from `alphabet`.
std::string TextFrom(std::mt19937& random, const std::string& alphabet, int maxLength) {
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string text;
    for (int n = length(random); n > 0; --n) {
        text += alphabet[pick(random)];
    }
    return text;
}

}  // namespace

TEST(Remembering, AgreesWithPlainBacktrackingOnRandomPatternsWithEveryFlag) {
    std::mt19937 random(7041);
    const int kFlags[] = {DOT_ALL, LINE_ANCHORS, SEARCH_ANCHOR, CASELESS, BACKWARD, FREE_SPACING};
    bool anyRemembered = false;
    for (int i = 0; i < 500; ++i) {
        const std::string pattern = regex_test::RandomPattern(random, 3);
        const int base = regex_test::RandomFlags(random);
        const std::string text = regex_test::RandomText(random, 24);
        const std::string replacement = regex_test::RandomReplacement(random);
        // The pattern as drawn, then with each flag switched over, BACKWARD among them.
        anyRemembered |= ExpectSameAsPlain(pattern, base, text, replacement);
        for (int flag : kFlags) {
            anyRemembered |= ExpectSameAsPlain(pattern, base ^ flag, text, replacement);
        }
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_TRUE(anyRemembered) << "some random patterns remember";
}

TEST(Remembering, AgreesWithPlainBacktrackingOnLoopsThatBacktrackHeavily) {
    // Loops of several bytes per pass, nested loops, empty passes, alternatives of different
    // lengths, counts, lazy and possessive loops and look-around inside remembering loops.
    const char* const kPatterns[] = {
        "(a|ab)*c",        "(a|)*b",      "(?:a?)+b",        "(a*)*b",          "(a|b)*?c",
        "(\\w+\\s?)+$",    "(x+x+)+y",    "(.*a){3}",        "(?:(a)|b)+",      "(a+|b+)*c",
        "((ab)*|a)*$",     "(a{2,})+$",   "(?:a|aa){2,3}b",  "(a|aa)+b",        "^(a|a)*$",
        "(?:a+b?)+c",      "(a(?=b)|b)+", "(?>a|ab)+c",      "(a|ab)++c",       "(?:x*y*)*z",
        "(\\w+)\\s(\\w+)", "(a+?b)+",     "(?:a|b|ab)*?abc", "([ab]+c?)+$",     "(?:(?:a|b)+c)+",
        "((a|b)(c|))*d",   "(.*?,){2}x",  "(a|b){2}(ab)*",   "(?:a(?!ab)|b)+$", "(?:ab|a)*(?:b|)c",
        "(x|y|xy)+!",      "((x+)+y)?z",
    };
    std::mt19937 random(1207);
    for (const char* pattern : kPatterns) {
        for (int flags : {0, BACKWARD, CASELESS, LINE_ANCHORS | DOT_ALL}) {
            for (int t = 0; t < 40; ++t) {
                const std::string text = TextFrom(random, "aabbcxyz ,!A\n", 30);
                ExpectSameAsPlain(pattern, flags, text, "<$1|$&>");
            }
        }
        if (HasFailure()) {
            return;
        }
    }
}

/// Every match span of the searches of `text` on `context`, kept by the caller.
std::vector<std::vector<int>> MatchesOn(CRegex& regex, CMatchContext& context,
                                        const std::string& text) {
    std::vector<std::vector<int>> matches;
    regex.Prepare(text.data(), static_cast<int>(text.size()), -1, &context);
    for (CMatchResult result = regex.Search(&context); result.IsMatched() != 0;
         result = regex.Search(&context)) {
        matches.push_back({result.MatchStart(), result.MatchEnd()});
        if (matches.size() > text.size() + 1) {
            ADD_FAILURE() << "more matches than positions";
            break;
        }
    }
    EXPECT_FALSE(context.WorkLimitReached());
    return matches;
}

TEST(Remembering, AKeptContextForgetsTheFailuresOfTheTextBefore) {
    // The first text fails at every position, over several pages of remembered failures; the
    // second, of the same length, matches where the first failed. A context kept from the
    // first search must answer the second as a new one does.
    const char* patterns[] = {"(?:a|ab)*c", "(a+)+b", "(.*a){3}x", "(?:a+){4}b", "(?:(a+)){4}b"};
    const int length = 3 * 4096 + 100;
    const std::string failing(static_cast<size_t>(length), 'a');
    std::vector<std::string> matching;
    for (const int at : {0, 5000, length - 5}) {
        std::string text = failing;
        text.replace(static_cast<size_t>(at), 5, "abcax");
        matching.push_back(text);
    }
    for (const char* pattern : patterns) {
        CRegex regex(pattern, 0);
        regex.SetWorkLimits(Limits(true));
        bool anyMatch = false;
        for (const std::string& second : matching) {
            SCOPED_TRACE(std::string("pattern ") + pattern + " match near " +
                         std::to_string(second.find('b')));
            CMatchContext kept;
            EXPECT_TRUE(MatchesOn(regex, kept, failing).empty());
            EXPECT_TRUE(kept.memoActive) << "the first search remembered";
            CMatchContext fresh;
            const auto expected = MatchesOn(regex, fresh, second);
            anyMatch = anyMatch || !expected.empty();
            EXPECT_EQ(MatchesOn(regex, kept, second), expected);
        }
        EXPECT_TRUE(anyMatch) << pattern << " matches one of the second texts";
    }
}

TEST(Remembering, PatternsWithBackReferencesCallsOrConditionsDoNot) {
    for (const char* pattern : {"(a)\\1", "(a)(?1)", "(a)?(?(1)b|c)", "a(?R)?b"}) {
        EXPECT_EQ(CRegex(pattern, 0).MemoRows(), 0) << pattern;
    }
    // Matches that must start where the search began depend on that place.
    EXPECT_EQ(CRegex("(a|b)+c", SEARCH_ANCHOR).MemoRows(), 0);
    EXPECT_EQ(CRegex("\\G(a|b)+c", SEARCH_ANCHOR).MemoRows(), 0);
    EXPECT_GT(CRegex("(a|b)+c", 0).MemoRows(), 0);
}

namespace {

constexpr int kMegabyte = 1000000;

struct LongCase {
    const char* name;
    const char* pattern;
    std::string text;
    /// The first match's span, or (-1, -1) for none.
    int start;
    int end;
};

std::ostream& operator<<(std::ostream& out, const LongCase& c) {
    return out << c.name;
}

/// About 1 MB of words of 1 to 8 letters, each followed by a space, then `!`.
std::string WordsThenBang() {
    std::mt19937 random(5);
    std::string text;
    while (text.size() < static_cast<size_t>(kMegabyte)) {
        for (int n = 1 + static_cast<int>(random() % 8); n > 0; --n) {
            text += static_cast<char>('a' + random() % 26);
        }
        text += ' ';
    }
    return text + "!";
}

/// 1 MB of a and b at random, ending in `b`; the match of `(.*a){20}` runs to the last `a`.
std::string AsAndBs() {
    std::mt19937 random(11);
    std::string text;
    for (int i = 0; i < kMegabyte; ++i) {
        text += (random() & 1) != 0 ? 'a' : 'b';
    }
    text.back() = 'b';
    return text;
}

int LastA(const std::string& text) {
    return static_cast<int>(text.rfind('a'));
}

}  // namespace

class LongTextCase : public ::testing::TestWithParam<LongCase> {};

TEST_P(LongTextCase, AnswersWithTheDefaultLimits) {
    const LongCase& c = GetParam();
    CRegex regex(c.pattern, 0);
    CMatchContext context;
    regex.Prepare(c.text.data(), static_cast<int>(c.text.size()), -1, &context);
    const CMatchResult result = regex.Search(&context);
    EXPECT_FALSE(context.WorkLimitReached());
    if (c.start < 0) {
        EXPECT_EQ(result.IsMatched(), 0);
    } else {
        ASSERT_NE(result.IsMatched(), 0);
        EXPECT_EQ(result.MatchStart(), c.start);
        EXPECT_EQ(result.MatchEnd(), c.end);
    }
    // A whole replacement on the same text finishes as well.
    ReplaceOutcome outcome = ReplaceOutcome::kWorkLimitReached;
    int length = 0;
    char* out = regex.Replace(c.text.data(), static_cast<int>(c.text.size()), "$&", 2, &length, -1,
                              -1, nullptr, nullptr, &outcome);
    EXPECT_EQ(outcome, ReplaceOutcome::kDone);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out, static_cast<size_t>(length)), c.text);
    std::free(out);
}

INSTANTIATE_TEST_SUITE_P(
    Remembering, LongTextCase,
    ::testing::Values(
        LongCase{"AlternativesOfOneByteToTheEnd", "^(a|a)*$", std::string(kMegabyte, 'a') + "b", -1,
                 -1},
        LongCase{"AlternativesOfOneAndTwoBytes", "(a|aa)+b", std::string(kMegabyte, 'a'), -1, -1},
        LongCase{"WordsToTheEndOfALine", "(\\w+\\s?)+$", WordsThenBang(), -1, -1},
        LongCase{"TwentyPassesToAnA", "(.*a){20}", AsAndBs(), 0, LastA(AsAndBs()) + 1},
        LongCase{"NestedPlus", "(x+x+)+y", std::string(kMegabyte, 'x'), -1, -1}),
    [](const ::testing::TestParamInfo<LongCase>& info) { return info.param.name; });

namespace {

/// A pattern on texts of growing length: how many matches a whole search sequence finds, and
/// where the first one lies ((-1, -1) for none), each worked out from what the pattern means.
struct GrowingCase {
    const char* name;
    const char* pattern;
    std::string (*text)(int length);
    std::vector<int> lengths;
    int (*matches)(int length);
    int (*firstStart)(int length);
    int (*firstEnd)(int length);
};

std::ostream& operator<<(std::ostream& out, const GrowingCase& c) {
    return out << c.name;
}

std::string RunOfA(int length) {
    return std::string(static_cast<size_t>(length), 'A');
}

std::string RunOfAThenXB(int length) {
    return RunOfA(length) + "xB";
}

/// `length` bytes of `b` holding `count` letters `a` at scattered places, the last at the
/// returned text's position `length - 2` (`b` after it).
std::string BsWithAs(int length, int count) {
    std::string text(static_cast<size_t>(length), 'b');
    for (int i = 1; i <= count; ++i) {
        text[static_cast<size_t>(static_cast<std::int64_t>(length - 2) * i / count)] = 'a';
    }
    return text;
}

int None(int) {
    return 0;
}
int NoPosition(int) {
    return -1;
}
int AtZero(int) {
    return 0;
}
int OnePerPosition(int length) {
    return length + 1;
}
int WholeMatchThenEmpty(int) {
    return 2;
}
int Whole(int length) {
    return length;
}
int One(int) {
    return 1;
}
int BeforeLastByte(int length) {
    return length - 1;
}

}  // namespace

class GrowingTextCase : public ::testing::TestWithParam<GrowingCase> {};

TEST_P(GrowingTextCase, AnswersWithoutStoppingAtAnyLength) {
    const GrowingCase& c = GetParam();
    CRegex regex(c.pattern, 0);
    for (int length : c.lengths) {
        SCOPED_TRACE("length " + std::to_string(length));
        const std::string text = c.text(length);
        CMatchContext context;
        regex.Prepare(text.data(), static_cast<int>(text.size()), -1, &context);
        int count = 0;
        int start = -1;
        int end = -1;
        for (CMatchResult result = regex.Search(&context); result.IsMatched() != 0;
             result = regex.Search(&context)) {
            if (count++ == 0) {
                start = result.MatchStart();
                end = result.MatchEnd();
            }
            ASSERT_LE(count, length + 3) << "more matches than positions";
        }
        EXPECT_FALSE(context.WorkLimitReached());
        EXPECT_EQ(count, c.matches(length));
        EXPECT_EQ(start, c.matches(length) > 0 ? c.firstStart(length) : -1);
        EXPECT_EQ(end, c.matches(length) > 0 ? c.firstEnd(length) : -1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Remembering, GrowingTextCase,
    ::testing::Values(
        // Counted loops of more passes than the text has bytes: only the empty alternative
        // matches, once at every position.
        GrowingCase{"SixtyFivePassesOfAGroup",
                    "(?:(A+)){65}|",
                    RunOfA,
                    {23, 40, 64},
                    OnePerPosition,
                    AtZero,
                    AtZero},
        GrowingCase{"SixtyFourPassesOfAGroup",
                    "(?:(A+)){64}|",
                    RunOfA,
                    {23, 40, 63},
                    OnePerPosition,
                    AtZero,
                    AtZero},
        GrowingCase{"HundredPassesOfARun",
                    "(?:A+){100}|",
                    RunOfA,
                    {23, 60, 99},
                    OnePerPosition,
                    AtZero,
                    AtZero},
        GrowingCase{"NineHundredNinetyNinePassesOfAnAlternation",
                    "(?:A|AA){999}|",
                    RunOfA,
                    {23, 500, 998},
                    OnePerPosition,
                    AtZero,
                    AtZero},
        // Enough bytes for every pass: the first pass takes the surplus, the match is the whole
        // run, then the empty alternative matches at its end.
        GrowingCase{"HundredPassesOfALongerRun",
                    "(?:A+){100}|",
                    RunOfA,
                    {100, 1000, 100000},
                    WholeMatchThenEmpty,
                    AtZero,
                    Whole},
        // A pass that is a single repeated class, and its neighbours; the `x` keeps every run
        // of A from the B.
        GrowingCase{"FourRunsThenB",
                    "(?:A+){4}B",
                    RunOfAThenXB,
                    {20, 100, 1000, 100000},
                    None,
                    NoPosition,
                    NoPosition},
        GrowingCase{"FourGroupedRunsThenB",
                    "(?:(A+)){4}B",
                    RunOfAThenXB,
                    {20, 100, 1000, 100000},
                    None,
                    NoPosition,
                    NoPosition},
        GrowingCase{"FourOrMoreRunsThenB",
                    "(?:A+){4,}B",
                    RunOfAThenXB,
                    {20, 100, 1000, 100000},
                    None,
                    NoPosition,
                    NoPosition},
        GrowingCase{"ThreePairsOfRunsThenB",
                    "(?:A+A+){3}B",
                    RunOfAThenXB,
                    {20, 100, 1000, 100000},
                    None,
                    NoPosition,
                    NoPosition},
        GrowingCase{"FourRunsOfAClassThenB",
                    "(?:[AB]+){4}x",
                    RunOfAThenXB,
                    {20, 100, 1000, 100000},
                    One,
                    AtZero,
                    [](int length) { return length + 1; }},
        // Passes to an `a` each: one `a` too few never matches, enough match up to the last.
        GrowingCase{"TwentyPassesNineteenAs",
                    "(.*a){20}",
                    [](int length) { return BsWithAs(length, 19); },
                    {1000, 100000, 1000000},
                    None,
                    NoPosition,
                    NoPosition},
        GrowingCase{"TwentyPassesTwentyFiveAs",
                    "(.*a){20}",
                    [](int length) { return BsWithAs(length, 25); },
                    {1000, 100000, 1000000},
                    One,
                    AtZero,
                    BeforeLastByte},
        GrowingCase{"SeventyPassesSixtyNineAs",
                    "(.*a){70}",
                    [](int length) { return BsWithAs(length, 69); },
                    {1000, 100000, 1000000},
                    None,
                    NoPosition,
                    NoPosition}),
    [](const ::testing::TestParamInfo<GrowingCase>& info) { return info.param.name; });
