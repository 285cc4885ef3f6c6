/*
 * Checks the greedy, lazy, possessive and exact repetition nodes by the spans a search reports and
 * by the order in which one node offers its ways. Cases cover empty bodies, counted bounds,
 * captures in repeated groups and right-to-left matching. A last test backtracks repetitions over
 * a long text in one attempt.
 */
#include <gtest/gtest.h>

#include "tests/regex/nodes/graph_runner.h"

using namespace graph_test;

namespace {

constexpr int kBack = 1;
constexpr int kMany = CRepeatNode::kUnbounded;

TEST(RepetitionNodes, SearchesGiveTheExpectedSpans) {
    ExpectCases({
        {"a*", [](GraphBuilder& g) { return g.Star(g.Str("a")); }, 0, "aaa", {{0, 3}}},
        {"a*?", [](GraphBuilder& g) { return g.LazyStar(g.Str("a")); }, 0, "aaa", {{0, 0}}},
        {"a*?b",
         [](GraphBuilder& g) {
             // Zero passes come first; b fails at 0 and 1, so a pass is added each time until b
             // matches at 2, giving 0 to 3.
             return g.Seq({g.LazyStar(g.Str("a")), g.Str("b")});
         },
         0,
         "aab",
         {{0, 3}}},
        {"(?:a|ab)*c",
         [](GraphBuilder& g) {
             return g.Seq({g.Star(g.Alt({g.Str("a"), g.Str("ab")})), g.Str("c")});
         },
         0,
         "abac",
         {{2, 4}}},
        {"(?:a|ab)*?c",
         [](GraphBuilder& g) {
             // a at 0 leaves c failing at 1 and no second pass fits, so the first pass becomes ab;
             // c fails at 2, a second pass a reaches 3 and c matches.
             return g.Seq({g.LazyStar(g.Alt({g.Str("a"), g.Str("ab")})), g.Str("c")});
         },
         0,
         "abac",
         {{0, 4}}},
        {"(|a)*",
         [](GraphBuilder& g) {
             // The star goes on past the empty alternative: the match is 0 to 2 and group 1 keeps
             // its last pass, 1 to 2.
             return g.Star(g.Group(1, g.Alt({g.Empty(), g.Str("a")})));
         },
         1,
         "aa",
         {{0, 2}, {1, 2}}},
        {"(|a)*?$",
         [](GraphBuilder& g) {
             return g.Seq({g.LazyStar(g.Group(1, g.Alt({g.Empty(), g.Str("a")}))),
                           g.Anchor(CAnchorNode::TextEnd)});
         },
         1,
         "aa",
         {{0, 2}, {1, 2}}},
        {"(?:)*", [](GraphBuilder& g) { return g.Star(g.Empty()); }, 0, "a", {{0, 0}}},
        {"(?:)*?x",
         [](GraphBuilder& g) {
             // At 0 empty passes never reach x, so the attempt fails instead of looping; the match
             // is found at 1.
             return g.Seq({g.LazyStar(g.Empty()), g.Str("x")});
         },
         0,
         "ax",
         {{1, 2}}},
        {"(?:){3}",
         [](GraphBuilder& g) { return g.Make<CRepeatNode>(g.Empty(), 3); },
         0,
         "",
         {{0, 0}}},
        {"a{0}",
         [](GraphBuilder& g) { return g.Make<CRepeatNode>(g.Str("a"), 0); },
         0,
         "a",
         {{0, 0}}},
        {"(a|ab){2}c",
         [](GraphBuilder& g) {
             // a then a fails at 1; ab then a leaves c failing at 3; ab then ab lets c match at 4,
             // so group 1 holds the last pass, 2 to 4.
             return g.Seq({g.Make<CRepeatNode>(g.Group(1, g.Alt({g.Str("a"), g.Str("ab")})), 2),
                           g.Str("c")});
         },
         1,
         "ababc",
         {{0, 5}, {2, 4}}},
        {"(?:a|ab){2,}?c: mandatory passes are reworked after the optional ones",
         [](GraphBuilder& g) {
             return g.Seq(
                 {g.Make<CLazyNode>(g.Alt({g.Str("a"), g.Str("ab")}), 2, kMany), g.Str("c")});
         },
         0,
         "abac",
         {{0, 4}}},
        {"(?:a|ab){2,}c",
         [](GraphBuilder& g) {
             return g.Seq(
                 {g.Make<CGreedyNode>(g.Alt({g.Str("a"), g.Str("ab")}), 2, kMany), g.Str("c")});
         },
         0,
         "abac",
         {{0, 4}}},
        {"a{2,3}",
         [](GraphBuilder& g) { return g.Make<CGreedyNode>(g.Str("a"), 2, 3); },
         0,
         "aaaa",
         {{0, 3}}},
        {"a{2,3}?",
         [](GraphBuilder& g) { return g.Make<CLazyNode>(g.Str("a"), 2, 3); },
         0,
         "aaaa",
         {{0, 2}}},
        {"a{1,2}?b",
         [](GraphBuilder& g) {
             // From 0, b fails after one and two a's and the bound of 2 ends the attempt; from 1,
             // two a's reach b at 3.
             return g.Seq({g.Make<CLazyNode>(g.Str("a"), 1, 2), g.Str("b")});
         },
         0,
         "aaab",
         {{1, 4}}},
        {"a{2}", [](GraphBuilder& g) { return g.Make<CRepeatNode>(g.Str("a"), 2); }, 0, "bab", {}},
        {"a*+a",
         [](GraphBuilder& g) {
             // The possessive star keeps every a it took, so the a after it never matches, from
             // any start.
             return g.Seq({g.Make<CPossessiveNode>(g.Str("a"), 0, kMany), g.Str("a")});
         },
         0,
         "aaa",
         {}},
        {"a?+b",
         [](GraphBuilder& g) {
             return g.Seq({g.Make<CPossessiveNode>(g.Str("a"), 0, 1), g.Str("b")});
         },
         0,
         "aab",
         {{1, 3}}},
        {"(a)*+",
         [](GraphBuilder& g) { return g.Make<CPossessiveNode>(g.Group(1, g.Str("a")), 0, kMany); },
         1,
         "aa",
         {{0, 2}, {1, 2}}},
        {"(a)*+b|aa: the possessive captures go when it is backtracked",
         [](GraphBuilder& g) {
             // When b fails and aa is tried, the group 1 record pushed by the possessive branch
             // must be gone, so group 1 reports -1, -1.
             return g.Alt(
                 {g.Seq({g.Make<CPossessiveNode>(g.Group(1, g.Str("a")), 0, kMany), g.Str("b")}),
                  g.Str("aa")});
         },
         1,
         "aa",
         {{0, 2}, {-1, -1}}},
        {"(a)+ right to left",
         [](GraphBuilder& g) { return g.Plus(g.Group(1, g.Str("a", kBack), kBack)); },
         1,
         "baa",
         {{1, 3}, {1, 2}},
         kBack},
        {"c(?:a|ba)*? right to left: a pass is added after each failure",
         [](GraphBuilder& g) {
             // From 4, c fails at 3, 2 and 1 after zero, one and two passes of a; a third pass
             // fails, so the second becomes ba and c matches at 0.
             return g.Seq(
                 {g.Str("c", kBack), g.LazyStar(g.Alt({g.Str("a", kBack), g.Str("ba", kBack)}))},
                 kBack);
         },
         0,
         "cbaa",
         {{0, 4}},
         kBack},
        {"a*?b right to left: fewest passes first",
         [](GraphBuilder& g) {
             return g.Seq({g.LazyStar(g.Str("a", kBack)), g.Str("b", kBack)}, kBack);
         },
         0,
         "aab",
         {{2, 3}},
         kBack},
        {"(?:a|ab)*c right to left",
         [](GraphBuilder& g) {
             return g.Seq(
                 {g.Str("c", kBack), g.Star(g.Alt({g.Str("a", kBack), g.Str("ba", kBack)}))},
                 kBack);
         },
         0,
         "cbaa",
         {{0, 4}},
         kBack},
    });
}

TEST(RepetitionNodes, GreedyEnumeratesFromMostToFewestPasses) {
    GraphBuilder g;
    CNode* root = g.Make<CGreedyNode>(g.Str("a"), 1, 3);
    CMatchContext ctx;
    BeginAttemptOn(ctx, "aaaa", 4, 0, 0);
    // Greedy offers 3 passes first, then gives up one per MatchNext down to the minimum of 1; the
    // fourth a is never taken.
    EXPECT_EQ(EndsOfEveryWay(root, ctx), (std::vector<int>{3, 2, 1}));
}

TEST(RepetitionNodes, LazyEnumeratesFromFewestToMostPasses) {
    GraphBuilder g;
    CNode* root = g.Make<CLazyNode>(g.Str("a"), 1, 3);
    CMatchContext ctx;
    BeginAttemptOn(ctx, "aaaa", 4, 0, 0);
    // Lazy starts at the minimum of 1 and adds one pass per MatchNext up to 3.
    EXPECT_EQ(EndsOfEveryWay(root, ctx), (std::vector<int>{1, 2, 3}));
}

TEST(RepetitionNodes, ExactRepetitionEnumeratesEveryCombination) {
    // (?:a|aa){2} on "aaaa": a+a, a+aa, aa+a, aa+aa.
    GraphBuilder g;
    CNode* root = g.Make<CRepeatNode>(g.Alt({g.Str("a"), g.Str("aa")}), 2);
    CMatchContext ctx;
    BeginAttemptOn(ctx, "aaaa", 4, 0, 0);
    EXPECT_EQ(EndsOfEveryWay(root, ctx), (std::vector<int>{2, 3, 3, 4}));
    // Exhaustion puts the position back at the start.
    EXPECT_EQ(ctx.pos, 0);
}

TEST(RepetitionNodes, LongRepetitionsDoNotDeepenTheStack) {
    // One attempt of greedy and lazy repetitions over a long text, backtracked all the way.
    const std::string text(300000, 'a');
    GraphBuilder g;
    const CNode* greedy = g.Seq({g.Star(g.Group(1, g.Str("a"))), g.Str("b")});
    const CNode* lazy = g.Seq({g.LazyStar(g.Group(1, g.Str("a"))), g.Str("b")});
    const CNode* lazyToEnd =
        g.Seq({g.LazyStar(g.Alt({g.Str("b"), g.Str("a")})), g.Anchor(CAnchorNode::TextEnd)});
    CMatchContext ctx;
    ctx.text = text.data();
    ctx.textLength = static_cast<int>(text.size());
    // The text has no b, so every pass is given back in turn before the attempt fails.
    EXPECT_EQ(Attempt(greedy, ctx, 0, 1), 0);
    EXPECT_EQ(ctx.pos, 0);
    EXPECT_EQ(Attempt(lazy, ctx, 0, 1), 0);
    EXPECT_EQ(ctx.pos, 0);
    // Passes are added one at a time until the end anchor holds at 300000.
    ASSERT_EQ(Attempt(lazyToEnd, ctx, 0, 0), 1);
    EXPECT_EQ(ctx.pos, 300000);
}

}  // namespace
