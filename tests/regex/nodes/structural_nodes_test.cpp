/*
 * Tests the structural nodes of the matching graph (sequence, alternation, capture group, atomic
 * group, repeat and the empty members) by building small graphs with GraphBuilder and running them
 * with the helpers of graph_runner. The first test runs whole searches and compares every reported
 * span. The others drive a node's Match and MatchNext by hand on one CMatchContext. After each
 * step they check the position, the capture records and the backtrack stack, so a node that leaves
 * state behind when it fails is caught.
 */
#include <gtest/gtest.h>

#include "tests/regex/nodes/graph_runner.h"

using namespace graph_test;

namespace {

// Passed as the trailing argument to the builders and to each case whose description says right to
// left.
constexpr int kBack = 1;

// Each case holds a description, a lambda that builds the graph, the highest group number, the
// text and the expected spans, whole match first. So "((a)b)" with 2 lists three spans. A trailing
// kBack makes the case search right to left; an empty span list means no match.
TEST(StructuralNodes, SearchesGiveTheExpectedSpans) {
    ExpectCases({
        {"(?>(a))c|ab",
         [](GraphBuilder& g) {
             // On "ab", the atomic group records group 1 as 0-1 and then c fails at 1. The second
             // branch matches 0-2, and group 1 must come back unset, so the failed branch's
             // capture has to be undone.
             return g.Alt(
                 {g.Seq({g.Make<CAtomicNode>(g.Group(1, g.Str("a"))), g.Str("c")}), g.Str("ab")});
         },
         1,
         "ab",
         {{0, 2}, {-1, -1}}},
        {"(?:a|ab)c",
         [](GraphBuilder& g) {
             // Branch a ends at 1 where c fails; backtracking into the alternation tries ab, which
             // ends at 2, and c then gives 0-3.
             return g.Seq({g.Alt({g.Str("a"), g.Str("ab")}), g.Str("c")});
         },
         0,
         "abc",
         {{0, 3}}},
        {"a|ab",
         [](GraphBuilder& g) {
             // The alternation takes the first branch that succeeds, not the longest one, so the
             // span is 0-1.
             return g.Alt({g.Str("a"), g.Str("ab")});
         },
         0,
         "ab",
         {{0, 1}}},
        {"(?>a|ab)c",
         [](GraphBuilder& g) {
             // The atomic group keeps only the a branch. When c then fails at 1 there is no second
             // way into ab, so the search finds nothing.
             return g.Seq({g.Make<CAtomicNode>(g.Alt({g.Str("a"), g.Str("ab")})), g.Str("c")});
         },
         0,
         "abc",
         {}},
        {"(a)|b",
         [](GraphBuilder& g) {
             // Group 1 lies in the branch that fails on "b", so it reports -1, -1.
             return g.Alt({g.Group(1, g.Str("a")), g.Str("b")});
         },
         1,
         "b",
         {{0, 1}, {-1, -1}}},
        {"(a|b)+",
         [](GraphBuilder& g) {
             // The group keeps its last pass: b at 1-2, while the whole repeat spans 0-2.
             return g.Plus(g.Group(1, g.Alt({g.Str("a"), g.Str("b")})));
         },
         1,
         "ab",
         {{0, 2}, {1, 2}}},
        {"((a)b)",
         [](GraphBuilder& g) {
             // The text starts with x, so both groups are found from position 1 on.
             return g.Group(1, g.Seq({g.Group(2, g.Str("a")), g.Str("b")}));
         },
         2,
         "xab",
         {{1, 3}, {1, 3}, {1, 2}}},
        {"a(?:)b with an empty sequence and alternation",
         [](GraphBuilder& g) {
             // Each empty member consumes nothing, so a and b still match side by side as 0-2.
             return g.Seq({g.Str("a"), g.Seq({}), g.Alt({}), g.Empty(), g.Str("b")});
         },
         0,
         "ab",
         {{0, 2}}},
        {"(?:)(?:|)y|x: empty members backtrack once",
         [](GraphBuilder& g) {
             // The empty members match once. When y fails they must fail in turn and not offer the
             // same empty way again, or the search would never reach the x branch.
             return g.Alt({g.Seq({g.Seq({}), g.Alt({}), g.Str("y")}), g.Str("x")});
         },
         0,
         "x",
         {{0, 1}}},
        {"unresolved named group fails",
         [](GraphBuilder& g) {
             // A group numbered -1 makes its branch fail, so the plain a of the second branch
             // gives 0-1.
             return g.Alt({g.Group(-1, g.Str("a")), g.Str("a")});
         },
         0,
         "a",
         {{0, 1}}},
        {"(ab) right to left",
         [](GraphBuilder& g) { return g.Group(1, g.Str("ab", kBack), kBack); },
         1,
         "ab",
         {{0, 2}, {0, 2}},
         kBack},
        {"(a)(b) right to left",
         [](GraphBuilder& g) {
             // Right to left, group 2 is matched first, yet the spans come out in text order: 0-1
             // and 1-2.
             return g.Seq(
                 {g.Group(1, g.Str("a", kBack), kBack), g.Group(2, g.Str("b", kBack), kBack)},
                 kBack);
         },
         2,
         "ab",
         {{0, 2}, {0, 1}, {1, 2}},
         kBack},
        {"(?:a|ab)c right to left finds the later start",
         [](GraphBuilder& g) {
             // Right to left, c is taken as 2-3 first. Branch a then needs an a at 1 and finds b,
             // so branch ab is tried, ending at 0 with span 0-3.
             return g.Seq({g.Alt({g.Str("a", kBack), g.Str("ab", kBack)}), g.Str("c", kBack)},
                          kBack);
         },
         0,
         "abc",
         {{0, 3}},
         kBack},
    });
}

// For each empty member, Match succeeds once and MatchNext then fails, and neither call changes
// the context's snapshot. An empty member offers exactly one way and leaves nothing to undo.
TEST(StructuralNodes, EmptyMembersMatchOnceAndThenFail) {
    GraphBuilder g;
    std::vector<CNode*> nodes = {g.Seq({}), g.Alt({}), g.Empty()};
    for (CNode* node : nodes) {
        CMatchContext ctx;
        BeginAttemptOn(ctx, "ab", 2, 1, 0);
        const ContextState before = Snapshot(ctx, 0);
        EXPECT_EQ(node->Match(ctx), 1);
        EXPECT_EQ(Snapshot(ctx, 0), before);
        EXPECT_EQ(node->MatchNext(ctx), 0);
        EXPECT_EQ(Snapshot(ctx, 0), before);
    }
}

TEST(StructuralNodes, RightToLeftRecordsHoldTheRightEndAsBeginAndOpenFirst) {
    GraphBuilder g;
    // Going right to left from 2, group 2 matches b first and group 1 then matches a. Each record
    // stores the right end as begin: 2 then 1 for group 2, and 1 then 0 for group 1.
    CNode* root =
        g.Seq({g.Group(1, g.Str("a", kBack), kBack), g.Group(2, g.Str("b", kBack), kBack)}, kBack);
    CMatchContext ctx;
    ctx.text = "ab";
    ctx.textLength = 2;
    ASSERT_EQ(Attempt(root, ctx, 2, 2), 1);
    EXPECT_EQ(ctx.pos, 0);
    const int group2 = ctx.FindCapture(2);
    const int group1 = ctx.FindCapture(1);
    EXPECT_LT(group2, group1);  // group 2's record was made first
    EXPECT_EQ(ctx.CaptureRecord(group2)[kCaptureBegin], 2);
    EXPECT_EQ(ctx.CaptureRecord(group2)[kCaptureEnd], 1);
    EXPECT_EQ(ctx.CaptureRecord(group1)[kCaptureBegin], 1);
    EXPECT_EQ(ctx.CaptureRecord(group1)[kCaptureEnd], 0);
}

TEST(StructuralNodes, AlternationEnumeratesEveryWayInOrder) {
    // a|ab|(?:c|) at position 0 of "ab" ends at 1, then 2, then (empty) 0, then fails.
    GraphBuilder g;
    CNode* root = g.Alt({g.Str("a"), g.Str("ab"), g.Alt({g.Str("c"), g.Empty()})});
    CMatchContext ctx;
    BeginAttemptOn(ctx, "ab", 2, 0, 0);
    // EndsOfEveryWay collects the position after Match and after each MatchNext. Once the last
    // branch is used up, the position is back at 0 and the backtrack stack is empty.
    EXPECT_EQ(EndsOfEveryWay(root, ctx), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(ctx.pos, 0);
    EXPECT_EQ(ctx.backtrackStack.Count(), 0);
}

TEST(StructuralNodes, CaptureMarksUndoTheirRecords) {
    // (a)+ keeps one record per pass; backtracking a pass restores the previous record.
    GraphBuilder g;
    CNode* root = g.Plus(g.Group(1, g.Str("a")));
    CMatchContext ctx;
    ctx.text = "aaa";
    ctx.textLength = 3;
    // The repeat is greedy: three passes over "aaa" from 0, and the record of the last pass spans
    // 2-3.
    ASSERT_EQ(Attempt(root, ctx, 0, 1), 1);
    EXPECT_EQ(GroupSpan(ctx, 1), (Span{2, 3}));
    *ctx.captureStack.ItemPtr(kCaptureEnd) = -1;
    // Each MatchNext gives back one pass: the end drops to 2 and group 1 shows the record of the
    // pass before, 1-2.
    ASSERT_EQ(root->MatchNext(ctx), 1);
    EXPECT_EQ(ctx.pos, 2);
    EXPECT_EQ(GroupSpan(ctx, 1), (Span{1, 2}));
    ASSERT_EQ(root->MatchNext(ctx), 1);
    EXPECT_EQ(GroupSpan(ctx, 1), (Span{0, 1}));
    // With the first pass given back too, the repeat fails: group 1 is unset, its index entry is
    // -1, and the capture stack holds just one record's worth of items.
    EXPECT_EQ(root->MatchNext(ctx), 0);
    EXPECT_EQ(GroupSpan(ctx, 1), (Span{-1, -1}));
    EXPECT_EQ(*ctx.captureIndex.ItemPtr(1), -1);
    EXPECT_EQ(ctx.captureStack.Count(), kCaptureRecordSize);
}

}  // namespace
