// The search driver on hand-built node graphs: how Prepare picks the start, how Search walks
// the text and steps past empty matches, and how the match result is read from the context.
// Small nodes made here keep these tests independent of the pattern compiler.

#include <gtest/gtest.h>

#include <vector>

#include "regex/nodes/node.h"
#include "regex/regex.h"
#include "tests/regex/regex_test_support.h"

/// Installs a hand-built graph in a regex; the graph stays owned by the test.
class CRegexTestAccess {
public:
    static void Install(CRegex& regex, const CNode* root, int flags, int groupCount) {
        regex.root = const_cast<CNode*>(root);
        regex.flags = flags;
        regex.groupCount = groupCount;
    }
    static void Uninstall(CRegex& regex) { regex.root = nullptr; }
};

namespace {

/// Matches the empty string everywhere.
class CTestEmpty : public CNode {
public:
    int Match(CMatchContext&) const override { return 1; }
    int MatchNext(CMatchContext&) const override { return 0; }
};

/// Matches one given character, left to right or right to left.
class CTestChar : public CNode {
public:
    CTestChar(char wanted, bool backward) : wanted(wanted), backward(backward) {}
    int Match(CMatchContext& ctx) const override {
        int at = backward ? ctx.pos - 1 : ctx.pos;
        if (at < 0 || at >= ctx.textLength || ctx.text[at] != wanted) {
            return 0;
        }
        ctx.pos += backward ? -1 : 1;
        return 1;
    }
    int MatchNext(CMatchContext& ctx) const override {
        ctx.pos -= backward ? -1 : 1;
        return 0;
    }

private:
    char wanted;
    bool backward;
};

/// Matches the empty string only at the end of the text.
class CTestTextEnd : public CNode {
public:
    int Match(CMatchContext& ctx) const override { return ctx.pos == ctx.textLength ? 1 : 0; }
    int MatchNext(CMatchContext&) const override { return 0; }
};

/// Matches the empty string only where the search began.
class CTestSearchStart : public CNode {
public:
    int Match(CMatchContext& ctx) const override { return ctx.pos == ctx.searchStart ? 1 : 0; }
    int MatchNext(CMatchContext&) const override { return 0; }
};

/// Matches one given character and records it as group `group`; `reversed` stores the
/// record's ends swapped, as a right-to-left group does.
class CTestGroupChar : public CNode {
public:
    CTestGroupChar(int group, char wanted, bool reversed)
        : group(group), wanted(wanted), reversed(reversed) {}
    int Match(CMatchContext& ctx) const override {
        if (ctx.pos >= ctx.textLength || ctx.text[ctx.pos] != wanted) {
            return 0;
        }
        int begin = reversed ? ctx.pos + 1 : ctx.pos;
        int end = reversed ? ctx.pos : ctx.pos + 1;
        ctx.backtrackStack.Push(ctx.captureStack.Count());
        int offset = ctx.PushCapture(group, begin, end, 0);
        *ctx.captureIndex.ItemPtr(group) = offset;
        ctx.pos += 1;
        return 1;
    }
    int MatchNext(CMatchContext& ctx) const override {
        int height = 0;
        ctx.backtrackStack.Pop(height);
        ctx.captureStack.SetCount(height);
        ctx.pos -= 1;
        return 0;
    }

private:
    int group;
    char wanted;
    bool reversed;
};

/// Matches `first` then `second`, without trying other ways of `first`.
class CTestPair : public CNode {
public:
    CTestPair(const CNode& first, const CNode& second) : first(first), second(second) {}
    int Match(CMatchContext& ctx) const override {
        if (first.Match(ctx) == 0) {
            return 0;
        }
        if (second.Match(ctx) == 0) {
            first.MatchNext(ctx);
            return 0;
        }
        return 1;
    }
    int MatchNext(CMatchContext& ctx) const override {
        second.MatchNext(ctx);
        first.MatchNext(ctx);
        return 0;
    }

private:
    const CNode& first;
    const CNode& second;
};

/// Counts the attempts made on it and never matches.
class CTestCountingFailure : public CNode {
public:
    int Match(CMatchContext&) const override {
        ++attempts;
        return 0;
    }
    int MatchNext(CMatchContext&) const override { return 0; }
    mutable int attempts = 0;
};

/// Owns a regex with a hand-built graph for the length of a test.
class HandBuiltRegex {
public:
    HandBuiltRegex(const CNode& root, int flags, int groupCount) {
        CRegexTestAccess::Install(regex, &root, flags, groupCount);
    }
    ~HandBuiltRegex() { CRegexTestAccess::Uninstall(regex); }
    CRegex regex;
};

using Span = std::vector<int>;

/// Every whole-match span that successive searches find, from `start`.
std::vector<Span> AllMatches(const CRegex& regex, const char* text, int start) {
    std::vector<Span> spans;
    regex_test::VisitSearches(regex, text, start, [&](const CMatchResult& result) {
        spans.push_back({result.MatchStart(), result.MatchEnd()});
    });
    return spans;
}

const CTestEmpty kEmpty;
const CTestChar kForwardB('b', false);
const CTestChar kBackwardB('b', true);
const CTestChar kForwardA('a', false);
const CTestTextEnd kTextEnd;
const CTestSearchStart kSearchStart;

}  // namespace

struct HandBuiltCase {
    const char* name;
    const CNode* root;
    int flags;
    const char* text;
    int start;
    std::vector<Span> expected;
};

class HandBuiltSearch : public ::testing::TestWithParam<HandBuiltCase> {};

TEST_P(HandBuiltSearch, FindsEveryMatchInOrder) {
    const HandBuiltCase& c = GetParam();
    HandBuiltRegex built(*c.root, c.flags, 0);
    EXPECT_EQ(AllMatches(built.regex, c.text, c.start), c.expected);
}

const CTestPair kAnchoredA(kSearchStart, kForwardA);

INSTANTIATE_TEST_SUITE_P(
    Driver, HandBuiltSearch,
    ::testing::Values(
        HandBuiltCase{"EmptyEverywhere", &kEmpty, 0, "ab", -1, {{0, 0}, {1, 1}, {2, 2}}},
        HandBuiltCase{"CharForward", &kForwardB, 0, "abcb", -1, {{1, 2}, {3, 4}}},
        HandBuiltCase{"CharBackward", &kBackwardB, BACKWARD, "abcb", -1, {{3, 4}, {1, 2}}},
        HandBuiltCase{"EmptyBackward", &kEmpty, BACKWARD, "ab", -1, {{2, 2}, {1, 1}, {0, 0}}},
        HandBuiltCase{"StartInside", &kForwardB, 0, "abcb", 2, {{3, 4}}},
        HandBuiltCase{"StartInsideBackward", &kBackwardB, BACKWARD, "abcb", 3, {{1, 2}}},
        HandBuiltCase{"StartAtEnd", &kEmpty, 0, "ab", 2, {{2, 2}}},
        HandBuiltCase{"StartBeyondForward", &kEmpty, 0, "ab", 3, {}},
        HandBuiltCase{"StartBeyondBackward", &kEmpty, BACKWARD, "ab", 9, {{2, 2}, {1, 1}, {0, 0}}},
        HandBuiltCase{"EmptyText", &kEmpty, 0, "", -1, {{0, 0}}},
        // An empty match found after failed attempts is reported once, not twice.
        HandBuiltCase{"TextEndOnce", &kTextEnd, 0, "ab", -1, {{2, 2}}},
        HandBuiltCase{"TextEndOnceBackward", &kTextEnd, BACKWARD, "ab", -1, {{2, 2}}},
        HandBuiltCase{"SearchStartChain", &kAnchoredA, 0, "aab", -1, {{0, 1}, {1, 2}}}),
    [](const ::testing::TestParamInfo<HandBuiltCase>& info) { return info.param.name; });

TEST(HandBuiltSearch, StartBeyondTheTextMakesNoAttempt) {
    CTestCountingFailure counting;
    HandBuiltRegex built(counting, 0, 0);
    CMatchContext* context = built.regex.Prepare("ab", 2, 3, nullptr);
    EXPECT_EQ(built.regex.Search(context).Count(), 0);
    EXPECT_EQ(counting.attempts, 0);
    CRegex::DeleteContext(context);
}

TEST(HandBuiltSearch, ExhaustedContextMakesNoFurtherAttempt) {
    CTestCountingFailure counting;
    HandBuiltRegex built(counting, BACKWARD, 0);
    CMatchContext* context = built.regex.Prepare("abc", 3, -1, nullptr);
    EXPECT_EQ(built.regex.Search(context).IsMatched(), 0);
    EXPECT_EQ(counting.attempts, 4);  // positions 3, 2, 1 and 0
    EXPECT_EQ(built.regex.Search(context).IsMatched(), 0);
    EXPECT_EQ(counting.attempts, 4);
    // Preparing the context again starts over.
    built.regex.Prepare("abc", 3, -1, context);
    EXPECT_EQ(built.regex.Search(context).IsMatched(), 0);
    EXPECT_EQ(counting.attempts, 8);
    CRegex::DeleteContext(context);
}

TEST(HandBuiltSearch, PrepareUsesTheGivenContextAndSetsItsPositions) {
    HandBuiltRegex built(kForwardB, 0, 0);
    CMatchContext context;
    EXPECT_EQ(built.regex.Prepare("abcb", 4, 1, &context), &context);
    EXPECT_EQ(context.pos, 1);
    EXPECT_EQ(context.searchStart, 1);
    EXPECT_EQ(context.textLength, 4);
    CMatchResult result = built.regex.Search(&context);
    EXPECT_EQ(result.MatchStart(), 1);
    // The next search begins where the match ended.
    EXPECT_EQ(context.pos, 2);
    EXPECT_EQ(context.searchStart, 2);
}

TEST(HandBuiltSearch, EmptyMatchMovesTheNextSearchOneStepOn) {
    HandBuiltRegex built(kTextEnd, 0, 0);
    CMatchContext context;
    built.regex.Prepare("ab", 2, -1, &context);
    EXPECT_EQ(built.regex.Search(&context).MatchStart(), 2);
    EXPECT_EQ(context.searchStart, 3);
}

TEST(HandBuiltSearch, EmptyRegexNeitherPreparesNorMatches) {
    CRegex empty;
    EXPECT_EQ(empty.Prepare("ab", 2, -1, nullptr), nullptr);
    CMatchContext context;
    EXPECT_EQ(empty.Search(&context).Count(), 0);
    EXPECT_EQ(empty.Search(nullptr).Count(), 0);
    CRegex::DeleteContext(nullptr);
}

TEST(HandBuiltMatchResult, GroupsThatTookNoPartReadMinusOne) {
    // Three groups, of which only group 2 takes part.
    const CTestGroupChar group2(2, 'a', false);
    HandBuiltRegex built(group2, 0, 3);
    CMatchResult result = regex_test::FirstResult(built.regex, "xa");

    EXPECT_EQ(result.Count(), 2 * 3 + 4);
    EXPECT_EQ(result.IsMatched(), 1);
    EXPECT_EQ(result.MaxGroupNumber(), 3);
    EXPECT_EQ(result.MatchStart(), 1);
    EXPECT_EQ(result.MatchEnd(), 2);
    EXPECT_EQ(result.GroupStart(0), 1);
    EXPECT_EQ(result.GroupEnd(0), 2);
    EXPECT_EQ(result.GroupStart(1), -1);
    EXPECT_EQ(result.GroupEnd(1), -1);
    EXPECT_EQ(result.GroupStart(2), 1);
    EXPECT_EQ(result.GroupEnd(2), 2);
    EXPECT_EQ(result.GroupStart(3), -1);
    EXPECT_EQ(result.GroupEnd(3), -1);
    EXPECT_EQ(result.GroupStart(4), -1);
    EXPECT_EQ(result.GroupEnd(4), -1);
    EXPECT_EQ(result.GroupStart(-1), -1);
    EXPECT_EQ(result.GroupStart(2000000000), -1);
}

TEST(HandBuiltMatchResult, RightToLeftRecordsReadStartBeforeEnd) {
    const CTestGroupChar reversedGroup(1, 'a', true);
    HandBuiltRegex built(reversedGroup, 0, 1);
    CMatchResult result = regex_test::FirstResult(built.regex, "ba");
    EXPECT_EQ(result.GroupStart(1), 1);
    EXPECT_EQ(result.GroupEnd(1), 2);
}

TEST(MatchResult, EmptyResultReadsDefaults) {
    CMatchResult fromNull(nullptr, 5);
    CMatchResult plain;
    for (const CMatchResult* result : {&fromNull, &plain}) {
        EXPECT_EQ(result->Count(), 0);
        EXPECT_EQ(result->IsMatched(), 0);
        EXPECT_EQ(result->MaxGroupNumber(), 0);
        EXPECT_EQ(result->MatchStart(), -1);
        EXPECT_EQ(result->MatchEnd(), -1);
        EXPECT_EQ(result->GroupStart(0), -1);
        EXPECT_EQ(result->GroupEnd(0), -1);
    }
}

TEST(MatchResult, CopiesAndAssignmentsHoldEveryItem) {
    HandBuiltRegex built(kForwardB, 0, 0);
    CMatchContext* context = built.regex.Prepare("abcb", 4, -1, nullptr);
    CMatchResult first = built.regex.Search(context);
    CMatchResult copy(first);
    CMatchResult assigned;
    assigned = first;
    first = built.regex.Search(context);  // the copies keep their own items
    for (const CMatchResult* result : {&copy, &assigned}) {
        ASSERT_EQ(result->Count(), 4);
        EXPECT_EQ(result->MatchStart(), 1);
        EXPECT_EQ(result->MatchEnd(), 2);
    }
    EXPECT_EQ(first.MatchStart(), 3);
    // Assigning the empty result empties it; assigning to itself changes nothing.
    copy = built.regex.Search(context);
    EXPECT_EQ(copy.Count(), 0);
    const CMatchResult& same = first;
    first = same;
    EXPECT_EQ(first.MatchStart(), 3);
    CRegex::DeleteContext(context);
}
