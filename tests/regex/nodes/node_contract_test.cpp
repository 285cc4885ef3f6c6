/*
 * Runs hand-built graphs that mix the node kinds through Match and MatchNext and checks the
 * contract every node keeps. While ways are offered, the position stays in the text and the
 * backtrack entries already there stay beneath the node's. Once the node fails or runs out of
 * ways, the context is as before and the call depth is zero. Each start runs on a bare attempt and
 * on top of state left by an enclosing match, and a second test matches each graph again after
 * exhaustion.
 */
#include <gtest/gtest.h>

#include "tests/regex/nodes/graph_runner.h"

using namespace graph_test;

namespace {

// Passed as a backward argument to build a node that matches right to left.
constexpr int kBack = 1;
constexpr int kMany = CRepeatNode::kUnbounded;
// No graph uses a group above 2, so snapshots and spans cover groups 0 to 2.
constexpr int kGroups = 2;

/// Graphs that mix every node kind, each built into `g` and returned as its root.
std::vector<std::pair<const char*, std::function<CNode*(GraphBuilder&)>>> Graphs() {
    return {
        {"(?>(a))c|ab",
         [](GraphBuilder& g) {
             // The atomic group keeps one way, so when c fails after it, its capture of group 1
             // must go before ab is tried.
             return g.Alt(
                 {g.Seq({g.Make<CAtomicNode>(g.Group(1, g.Str("a"))), g.Str("c")}), g.Str("ab")});
         }},
        {"(a|ab)*",
         [](GraphBuilder& g) {
             return g.Star(g.Group(1, g.Alt({g.Str("a"), g.Str("ab")})));
         }},
        {"(?:(a|)b)*?",
         [](GraphBuilder& g) {
             return g.LazyStar(g.Seq({g.Group(2, g.Alt({g.Str("a"), g.Empty()})), g.Str("b")}));
         }},
        {"(a)*+b?",
         [](GraphBuilder& g) {
             return g.Seq(
                 {g.Make<CPossessiveNode>(g.Group(1, g.Str("a")), 0, kMany), g.Opt(g.Str("b"))});
         }},
        {"(a+)\\1?b*",
         [](GraphBuilder& g) {
             // Opt makes the back-reference optional, so each way of a+ is tried with it and
             // without it.
             return g.Seq({g.Group(1, g.Plus(g.Set("a"))), g.Opt(g.Make<CBackrefNode>(1, 0, 1)),
                           g.Star(g.Str("b"))});
         }},
        {"(?(?=(a))(ab|a)|b+)",
         [](GraphBuilder& g) {
             CCondNode* cond = g.Make<CCondNode>();
             cond->condition = g.Make<CAssertNode>(g.Group(1, g.Str("a")), 1);
             cond->yes = g.Group(2, g.Alt({g.Str("ab"), g.Str("a")}));
             cond->no = g.Plus(g.Str("b"));
             return cond;
         }},
        {"(a)?(?(1)b|c)*",
         [](GraphBuilder& g) {
             CCondNode* cond = g.Make<CCondNode>();
             cond->group = 1;
             cond->yes = g.Alt({g.Str("b"), g.Empty()});
             cond->no = g.Str("c");
             return g.Seq({g.Opt(g.Group(1, g.Str("a"))), g.Star(cond)});
         }},
        {"(a(?1)?b)",
         [](GraphBuilder& g) {
             // The group is made with no body first so that the call inside the body can target
             // the group itself; items.data[1] is the slot between the two marks.
             CSeqNode* group = g.Group(1, nullptr);
             group->items.data[1] = g.Seq({g.Str("a"), g.Opt(g.Call(1, group)), g.Str("b")});
             return group;
         }},
        {"(?:a|ab){2}(?=c)",
         [](GraphBuilder& g) {
             return g.Seq({g.Make<CRepeatNode>(g.Alt({g.Str("a"), g.Str("ab")}), 2),
                           g.Make<CAssertNode>(g.Str("c"), 1)});
         }},
        {"(a){1,3}?(?!b)",
         [](GraphBuilder& g) {
             return g.Seq({g.Make<CLazyNode>(g.Group(1, g.Str("a")), 1, 3),
                           g.Make<CAssertNode>(g.Str("b"), 0)});
         }},
        {"\\b[[:alpha:]\\d]+\\b",
         [](GraphBuilder& g) {
             CCharSetNode* set = g.Set("", "09");
             set->classes.Push(g.Make<CPosixNode>(":alpha:", 0));
             return g.Seq({g.Anchor(CAnchorNode::WordBoundary), g.Plus(set),
                           g.Anchor(CAnchorNode::WordBoundary)});
         }},
        {"right to left (a*)(b|ab)",
         [](GraphBuilder& g) {
             // Every node, the groups' sequences included, is built backward, so the whole graph
             // runs right to left.
             return g.Seq({g.Group(1, g.Star(g.Set("a", "", 1, kBack)), kBack),
                           g.Group(2, g.Alt({g.Str("b", kBack), g.Str("ab", kBack)}), kBack)},
                          kBack);
         }},
        {"right to left (?<=(a))b*?\\1",
         [](GraphBuilder& g) {
             return g.Seq({g.Make<CAssertNode>(g.Group(1, g.Str("a", kBack), kBack), 1),
                           g.LazyStar(g.Str("b", kBack)), g.Make<CBackrefNode>(1, kBack, 0)},
                          kBack);
         }},
        {"right to left (?>(b|ab))+",
         [](GraphBuilder& g) {
             return g.Plus(g.Make<CAtomicNode>(
                 g.Group(2, g.Alt({g.Str("b", kBack), g.Str("ab", kBack)}), kBack)));
         }},
    };
}

/// Puts state below what the node under test will push, as an enclosing match would: foreign
/// backtracking entries, a closed record of group 1 and an open record of group 2.
void AddEnclosingState(CMatchContext& ctx) {
    // Entries owned by no node here; after every way they must still sit at the bottom, unchanged.
    ctx.backtrackStack.Push(7);
    ctx.backtrackStack.Push(9);
    *ctx.captureIndex.ItemPtr(1) = ctx.PushCapture(1, 0, 1, 0);
    *ctx.captureIndex.ItemPtr(2) = ctx.PushCapture(2, 1, -1, 0);
}

TEST(NodeContract, FailureAndExhaustionLeaveTheContextAsBefore) {
    const std::vector<std::string> texts = {"", "a", "ab", "aabb", "abac", "baab", "aab1 ba"};
    for (const auto& [name, build] : Graphs()) {
        GraphBuilder g;
        const CNode* root = build(g);
        for (const std::string& text : texts) {
            // With enclosing state, a node must restore a non-empty baseline and the hints of
            // groups 1 and 2, not just empty stacks.
            for (int enclosing = 0; enclosing <= 1; ++enclosing) {
                for (int start = 0; start <= static_cast<int>(text.size()); ++start) {
                    SCOPED_TRACE(std::string(name) + " on \"" + text + "\" at " +
                                 std::to_string(start) + (enclosing ? " inside a match" : ""));
                    CMatchContext ctx;
                    BeginAttemptOn(ctx, text.data(), static_cast<int>(text.size()), start, kGroups);
                    if (enclosing) {
                        AddEnclosingState(ctx);
                    }
                    // Taken after any enclosing state, so it is the baseline every failure and
                    // exhaustion must return to.
                    const ContextState before = Snapshot(ctx, kGroups);
                    int ways = 0;
                    for (int more = root->Match(ctx); more; more = root->MatchNext(ctx)) {
                        // Caps the ways so that a node that never runs out fails the test instead
                        // of looping.
                        ASSERT_LT(++ways, 1000);
                        // Whatever the node pushed lies on top of what was there.
                        ASSERT_GE(ctx.backtrackStack.Count(),
                                  static_cast<int>(before.backtrack.size()));
                        ASSERT_GE(ctx.captureStack.Count(),
                                  static_cast<int>(before.captures.size()));
                        // The old entries must keep their values, not only their count.
                        EXPECT_TRUE(std::equal(before.backtrack.begin(), before.backtrack.end(),
                                               ctx.backtrackStack.Data()));
                        EXPECT_GE(ctx.pos, 0);
                        EXPECT_LE(ctx.pos, ctx.textLength);
                    }
                    EXPECT_EQ(Snapshot(ctx, kGroups), before);
                    // The recursive call in (a(?1)?b) must have unwound fully.
                    EXPECT_EQ(ctx.callDepth, 0);
                }
            }
        }
    }
}

TEST(NodeContract, MatchAfterExhaustionFindsTheSameWays) {
    // After MatchNext has returned 0 the node is as if never matched and may be matched again.
    for (const auto& [name, build] : Graphs()) {
        SCOPED_TRACE(name);
        GraphBuilder g;
        const CNode* root = build(g);
        const std::string text = "aabb";
        CMatchContext ctx;
        ctx.text = text.data();
        ctx.textLength = static_cast<int>(text.size());
        // Right-to-left graphs start at 4, the end of "aabb"; the others start at 0.
        const int start = std::string(name).find("right to left") == 0 ? 4 : 0;
        BeginAttempt(ctx, start, kGroups);
        // The second round reuses the context without BeginAttempt, so it runs only on what
        // exhaustion left.
        std::vector<std::vector<int>> rounds[2];
        for (auto& ways : rounds) {
            for (int more = root->Match(ctx); more; more = root->MatchNext(ctx)) {
                std::vector<int> way = {ctx.pos};
                for (int group = 1; group <= kGroups; ++group) {
                    const Span span = GroupSpan(ctx, group);
                    way.push_back(span.first);
                    way.push_back(span.second);
                }
                ways.push_back(way);
            }
        }
        // Same end positions and group spans, in the same order.
        EXPECT_EQ(rounds[0], rounds[1]);
    }
}

}  // namespace
