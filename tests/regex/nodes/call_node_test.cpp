#include <gtest/gtest.h>

#include "tests/regex/nodes/graph_runner.h"

using namespace graph_test;

namespace {

/// Builds the group `(a(?1)?b)`, its body wrapped in `wrappers` further sequences (a group
/// nested that deep costs that many more frames per recursion level).
CSeqNode* BalancedGroup(GraphBuilder& g, int wrappers = 0) {
    CSeqNode* group = g.Group(1, nullptr);
    CNode* body = g.Seq({g.Str("a"), g.Opt(g.Call(1, group)), g.Str("b")});
    for (int i = 0; i < wrappers; ++i) {
        body = g.Seq({body});
    }
    group->items.data[1] = body;
    return group;
}

std::string Balanced(int n) {
    return std::string(n, 'a') + std::string(n, 'b');
}

/// Attempts `root` once at 0 of `text`. On failure checks that the context is as before.
int AttemptOnce(const CNode* root, const std::string& text, int groupCount = 1) {
    CMatchContext ctx;
    BeginAttemptOn(ctx, text.data(), static_cast<int>(text.size()), 0, groupCount);
    const ContextState before = Snapshot(ctx, groupCount);
    const int matched = root->Match(ctx);
    EXPECT_EQ(ctx.callDepth, 0);
    if (!matched) {
        EXPECT_EQ(Snapshot(ctx, groupCount), before);
    }
    return matched;
}

TEST(CallNode, DeepRecursionFailsAtTheBoundInsteadOfExhaustingTheStack) {
    GraphBuilder g;
    EXPECT_EQ(AttemptOnce(BalancedGroup(g), Balanced(200000)), 0);
}

TEST(CallNode, RecursionMatchesUpToTheBound) {
    // The outer pass is no call: n levels need n - 1 nested calls.
    GraphBuilder g;
    const CNode* group = BalancedGroup(g);
    EXPECT_EQ(AttemptOnce(group, Balanced(kMaxCallDepth + 1)), 1);
    EXPECT_EQ(AttemptOnce(group, Balanced(kMaxCallDepth + 2)), 0);
}

TEST(CallNode, BacktrackingThroughTheDeepestLevelsUndoesEverything) {
    GraphBuilder g;
    const CNode* root = g.Seq({BalancedGroup(g), g.Str("c")});
    EXPECT_EQ(AttemptOnce(root, Balanced(kMaxCallDepth + 1)), 0);
    EXPECT_EQ(AttemptOnce(root, Balanced(kMaxCallDepth + 1) + "c"), 1);
}

TEST(CallNode, RecursionWithoutConsumingEndsAtTheBound) {
    GraphBuilder g;
    // ((?1)): every level calls the next at the same position.
    CSeqNode* selfOnly = g.Group(1, nullptr);
    selfOnly->items.data[1] = g.Call(1, selfOnly);
    EXPECT_EQ(AttemptOnce(selfOnly, "a"), 0);
    // ((?1)|a): the deepest call fails, so its level takes the other alternative.
    CSeqNode* selfOrA = g.Group(1, nullptr);
    selfOrA->items.data[1] = g.Alt({g.Call(1, selfOrA), g.Str("a")});
    EXPECT_EQ(AttemptOnce(selfOrA, "a"), 1);
}

TEST(CallNode, StackBudgetBoundsGroupsThatAreCostlyPerLevel) {
    // Hundreds of frames per level: the stack budget stops the recursion long before the
    // depth bound, and shallow recursion still matches.
    GraphBuilder g;
    const CNode* group = BalancedGroup(g, 300);
    EXPECT_EQ(AttemptOnce(group, Balanced(3000)), 0);
    EXPECT_EQ(AttemptOnce(group, Balanced(20)), 1);
}

}  // namespace
