/*
 * Tests the nodes that check a position or refer back to other parts of the match: anchors, the
 * search-start node, look-around, back-references, conditions and group calls. The first two tests
 * drive a node directly on a hand-filled CMatchContext. The rest build small graphs with
 * GraphBuilder and pass them to ExpectCases. Each case holds a pattern-like name, the builder, the
 * group count, the text, the expected spans and, for right-to-left cases, kBack. The expected
 * spans are the whole match's and then one per group, and an empty list means no match.
 */
#include <gtest/gtest.h>

#include "tests/regex/nodes/graph_runner.h"

using namespace graph_test;

namespace {

// Passed as a node's direction argument to make it read right to left; 0 reads left to right.
constexpr int kBack = 1;

// A negated anchor fails exactly where its kind holds, so both polarities must give the same list
// of positions. For example, TextEndBeforeFinalNewline on "a\r\n" holds at 1, 2 and 3, while
// LineEnd treats "\r\n" as one break and holds at 1 and 3 but not at 2.
TEST(AssertionNodes, AnchorsHoldWhereTheirKindSays) {
    struct Case {
        int kind;
        std::string text;
        std::vector<int> holdsAt;  // every position 0 .. length where the test holds
    };
    // Bytes above 127 count as non-word characters, so "\xe9x\xe9" has boundaries only around the
    // x, and the empty text has none.
    const std::vector<Case> cases = {
        {CAnchorNode::TextStart, "a\nb", {0}},
        {CAnchorNode::TextEnd, "a\nb", {3}},
        {CAnchorNode::TextEnd, "a\n", {2}},
        {CAnchorNode::TextEndBeforeFinalNewline, "a\r\n", {1, 2, 3}},
        {CAnchorNode::TextEndBeforeFinalNewline, "a\n", {1, 2}},
        {CAnchorNode::TextEndBeforeFinalNewline, "ab", {2}},
        {CAnchorNode::TextEndBeforeFinalNewline, "", {0}},
        {CAnchorNode::LineEnd, "a\r\n", {1, 3}},
        {CAnchorNode::LineStart, "a\r\n", {0, 3}},
        {CAnchorNode::LineStart, "a\rb\nc", {0, 2, 4}},
        {CAnchorNode::LineEnd, "a\rb\nc", {1, 3, 5}},
        {CAnchorNode::LineStart, "\n\n", {0, 1, 2}},
        {CAnchorNode::WordBoundary, "ab", {0, 2}},
        {CAnchorNode::WordBoundary, "a_9 -", {0, 3}},
        {CAnchorNode::WordBoundary, "\xe9x\xe9", {1, 2}},
        {CAnchorNode::WordBoundary, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " on \"" + c.text + "\"");
        const int length = static_cast<int>(c.text.size());
        // positive 1 builds the test itself and positive 0 its negation; recording positions where
        // the result equals positive collects, in both cases, the positions where the kind holds.
        for (int positive = 0; positive <= 1; ++positive) {
            CAnchorNode anchor(c.kind, positive);
            std::vector<int> holds;
            CMatchContext ctx;
            ctx.text = c.text.data();
            ctx.textLength = length;
            // The test also runs at pos == length, because the end of the text is a position where
            // anchors such as TextEnd hold.
            for (int pos = 0; pos <= length; ++pos) {
                ctx.pos = pos;
                const int matched = anchor.Match(ctx);
                // An anchor consumes nothing and leaves no backtrack entry, whether it succeeds or
                // fails.
                EXPECT_EQ(ctx.pos, pos);
                EXPECT_EQ(ctx.backtrackStack.Count(), 0);
                if (matched == positive) {
                    holds.push_back(pos);
                }
                if (matched) {
                    // An anchor has only one way to succeed, so asking for another way must fail.
                    EXPECT_EQ(anchor.MatchNext(ctx), 0);
                }
            }
            EXPECT_EQ(holds, c.holdsAt);
        }
    }
}

// The node holds only where pos equals ctx.searchStart, here 1; it has no second way to succeed
// and does not move pos.
TEST(AssertionNodes, SearchStartMatchesOnlyWhereTheSearchBegan) {
    CSearchStartNode node;
    CMatchContext ctx;
    ctx.text = "aab";
    ctx.textLength = 3;
    ctx.searchStart = 1;
    ctx.pos = 1;
    EXPECT_EQ(node.Match(ctx), 1);
    EXPECT_EQ(node.MatchNext(ctx), 0);
    EXPECT_EQ(ctx.pos, 1);
    ctx.pos = 2;
    EXPECT_EQ(node.Match(ctx), 0);
}

TEST(AssertionNodes, SearchesGiveTheExpectedSpans) {
    ExpectCases({
        {"^b$",
         [](GraphBuilder& g) {
             return g.Seq(
                 {g.Anchor(CAnchorNode::TextStart), g.Str("b"), g.Anchor(CAnchorNode::TextEnd)});
         },
         0,
         "a\nb",
         {}},
        {"^b$ with line anchors",
         [](GraphBuilder& g) {
             return g.Seq(
                 {g.Anchor(CAnchorNode::LineStart), g.Str("b"), g.Anchor(CAnchorNode::LineEnd)});
         },
         0,
         "a\nb",
         {{2, 3}}},
        {"a$",
         [](GraphBuilder& g) {
             // TextEnd holds only at the very end, so an "a" followed by a final newline does not
             // match, unlike with \Z below.
             return g.Seq({g.Str("a"), g.Anchor(CAnchorNode::TextEnd)});
         },
         0,
         "a\n",
         {}},
        {"a\\Z",
         [](GraphBuilder& g) {
             return g.Seq({g.Str("a"), g.Anchor(CAnchorNode::TextEndBeforeFinalNewline)});
         },
         0,
         "a\n",
         {{0, 1}}},
        {"\\Ba",
         [](GraphBuilder& g) {
             // Direction 0 and a negated WordBoundary give \B. In "a ba", positions 0, 1 and 2 are
             // boundaries, so only the "a" at 3, which follows "b", matches.
             return g.Seq({g.Anchor(CAnchorNode::WordBoundary, 0), g.Str("a")});
         },
         0,
         "a ba",
         {{3, 4}}},
        {"(?=(a))a",
         [](GraphBuilder& g) {
             // A look-ahead that succeeds keeps its captures: group 1 spans the "a" although the
             // assertion consumed nothing.
             return g.Seq({g.Make<CAssertNode>(g.Group(1, g.Str("a")), 1), g.Str("a")});
         },
         1,
         "a",
         {{0, 1}, {0, 1}}},
        {"(?!(a))b",
         [](GraphBuilder& g) {
             // A negative look-ahead succeeds only when its body fails, so group 1 is reported
             // unset as -1, -1.
             return g.Seq({g.Make<CAssertNode>(g.Group(1, g.Str("a")), 0), g.Str("b")});
         },
         1,
         "b",
         {{0, 1}, {-1, -1}}},
        {"(?!a)\\w",
         [](GraphBuilder& g) {
             return g.Seq({g.Make<CAssertNode>(g.Str("a"), 0), g.Set("ab")});
         },
         0,
         "ab",
         {{1, 2}}},
        {"(?<=a)b",
         [](GraphBuilder& g) {
             // The body reads right to left from the current position, so only the "b" at 2, which
             // has an "a" before it, matches.
             return g.Seq({g.Make<CAssertNode>(g.Str("a", kBack), 1), g.Str("b")});
         },
         0,
         "bab",
         {{2, 3}}},
        {"(?<!a)b",
         [](GraphBuilder& g) {
             return g.Seq({g.Make<CAssertNode>(g.Str("a", kBack), 0), g.Str("b")});
         },
         0,
         "abb",
         {{2, 3}}},
        {"(?<=(a)b)c: captures of a look-behind",
         [](GraphBuilder& g) {
             return g.Seq(
                 {g.Make<CAssertNode>(
                      g.Seq({g.Group(1, g.Str("a", kBack), kBack), g.Str("b", kBack)}, kBack), 1),
                  g.Str("c")});
         },
         1,
         "abc",
         {{2, 3}, {0, 1}}},
        {"(?=(a)+x)|a: a failed look-ahead keeps nothing",
         [](GraphBuilder& g) {
             // On "aa" the look-ahead fails because no "x" follows, and the alternation falls back
             // to "a". The group 1 captures made while the assertion was tried are gone.
             return g.Alt(
                 {g.Make<CAssertNode>(g.Seq({g.Plus(g.Group(1, g.Str("a"))), g.Str("x")}), 1),
                  g.Str("a")});
         },
         1,
         "aa",
         {{0, 1}, {-1, -1}}},
        {"(a)?b\\1",
         [](GraphBuilder& g) {
             // With the optional group skipped, \1 refers to an unset group and fails, so the text
             // yields no match at all.
             return g.Seq(
                 {g.Opt(g.Group(1, g.Str("a"))), g.Str("b"), g.Make<CBackrefNode>(1, 0, 0)});
         },
         1,
         "b",
         {}},
        {"(a\\1)",
         [](GraphBuilder& g) {
             return g.Group(1, g.Seq({g.Str("a"), g.Make<CBackrefNode>(1, 0, 0)}));
         },
         1,
         "aa",
         {{0, 2}, {0, 2}}},
        {"(a+)b\\1",
         [](GraphBuilder& g) {
             // At 0 and 1 the group must take "aaa" or "aa" to reach the "b", and not enough text
             // follows it. At 2 the group is "a", "b" follows, and "a" repeats it, giving {2, 5}.
             return g.Seq(
                 {g.Group(1, g.Plus(g.Str("a"))), g.Str("b"), g.Make<CBackrefNode>(1, 0, 0)});
         },
         1,
         "aaaba",
         {{2, 5}, {2, 3}}},
        {"(ab)\\1 ignoring case",
         [](GraphBuilder& g) {
             return g.Seq({g.Group(1, g.Str("ab")), g.Make<CBackrefNode>(1, 0, 1)});
         },
         1,
         "abAB",
         {{0, 4}, {0, 2}}},
        {"(ab)\\1 exactly",
         [](GraphBuilder& g) {
             return g.Seq({g.Group(1, g.Str("ab")), g.Make<CBackrefNode>(1, 0, 0)});
         },
         1,
         "abAB",
         {}},
        {"\\1(ab) right to left",
         [](GraphBuilder& g) {
             // Reading right to left, the spans show the group taking the rightmost "ab" (3..5)
             // and the reference then matching the copy before it (1..3).
             return g.Seq(
                 {g.Make<CBackrefNode>(1, kBack, 0), g.Group(1, g.Str("ab", kBack), kBack)}, kBack);
         },
         1,
         "xabab",
         {{1, 5}, {3, 5}},
         kBack},
        {"(a)\\2: reference to a group beyond the context",
         [](GraphBuilder& g) {
             // The reference names group 2 while the context holds only one group, and the match
             // fails.
             return g.Seq({g.Group(1, g.Str("a")), g.Make<CBackrefNode>(2, 0, 0)});
         },
         1,
         "aa",
         {}},
        {"(a)\\k<name> unresolved",
         [](GraphBuilder& g) {
             // A reference with group -1 never matches.
             return g.Seq({g.Group(1, g.Str("a")), g.Make<CBackrefNode>(-1, 0, 0)});
         },
         1,
         "aa",
         {}},
        {"(a)(?(1)b|c)",
         [](GraphBuilder& g) {
             CCondNode* cond = g.Make<CCondNode>();
             cond->group = 1;
             cond->yes = g.Str("b");
             cond->no = g.Str("c");
             return g.Seq({g.Group(1, g.Str("a")), cond});
         },
         1,
         "ab",
         {{0, 2}, {0, 1}}},
        {"(x)?(?(1)b|c)",
         [](GraphBuilder& g) {
             // The optional group is skipped, so the condition takes the no branch "c" and group 1
             // stays unset.
             CCondNode* cond = g.Make<CCondNode>();
             cond->group = 1;
             cond->yes = g.Str("b");
             cond->no = g.Str("c");
             return g.Seq({g.Opt(g.Group(1, g.Str("x"))), cond});
         },
         1,
         "c",
         {{0, 1}, {-1, -1}}},
        {"(?(1)b) with group 1 beyond the context: empty no branch",
         [](GraphBuilder& g) {
             // With no no branch and group 1 beyond a context of zero groups, the condition takes
             // the empty no branch and matches empty at 0.
             CCondNode* cond = g.Make<CCondNode>();
             cond->group = 1;
             cond->yes = g.Str("b");
             return cond;
         },
         0,
         "b",
         {{0, 0}}},
        {"(?(?=a)ab|b)",
         [](GraphBuilder& g) {
             // On "xbab", at 0 the look-ahead fails and the no branch "b" fails on "x". At 1 the
             // look-ahead fails again and "b" matches, giving {1, 2}.
             CCondNode* cond = g.Make<CCondNode>();
             cond->condition = g.Make<CAssertNode>(g.Str("a"), 1);
             cond->yes = g.Str("ab");
             cond->no = g.Str("b");
             return cond;
         },
         0,
         "xbab",
         {{1, 2}}},
        {"(?(?=(a))x|y)|a: a failed branch leaves no captures of the condition",
         [](GraphBuilder& g) {
             // At 0 the condition holds and captures group 1, the yes branch "x" fails, and the
             // alternation's "a" then matches with group 1 unset.
             CCondNode* cond = g.Make<CCondNode>();
             cond->condition = g.Make<CAssertNode>(g.Group(1, g.Str("a")), 1);
             cond->yes = g.Str("x");
             cond->no = g.Str("y");
             return g.Alt({cond, g.Str("a")});
         },
         1,
         "a",
         {{0, 1}, {-1, -1}}},
        {"(?(?=(a))a|b)c: the branch is fixed, its own ways are backtracked",
         [](GraphBuilder& g) {
             // The condition holds, so only the yes branch is tried. Its "a" leaves "b" before the
             // "c", so backtracking takes "ab" and the sequence reaches {0, 3}; the no branch is
             // never tried.
             CCondNode* cond = g.Make<CCondNode>();
             cond->condition = g.Make<CAssertNode>(g.Group(1, g.Str("a")), 1);
             cond->yes = g.Alt({g.Str("a"), g.Str("ab")});
             cond->no = g.Str("b");
             return g.Seq({cond, g.Str("c")});
         },
         1,
         "abc",
         {{0, 3}, {0, 1}}},
        {"(a)(?1)",
         [](GraphBuilder& g) {
             // Group 1 is reported as {1, 2}, the span of the called pass, rather than {0, 1} from
             // the first pass.
             CSeqNode* group = g.Group(1, g.Str("a"));
             return g.Seq({group, g.Call(1, group)});
         },
         1,
         "aa",
         {{0, 2}, {1, 2}}},
        {"(?2) without target matches empty",
         [](GraphBuilder& g) {
             return g.Seq({g.Call(2, nullptr), g.Str("a")});
         },
         0,
         "a",
         {{0, 1}}},
        {"(a(?1)?b)",
         [](GraphBuilder& g) {
             // The group is made without a body so that the body can hold a call to the group
             // itself; the body then goes into the group's second item.
             CSeqNode* group = g.Group(1, nullptr);
             group->items.data[1] = g.Seq({g.Str("a"), g.Opt(g.Call(1, group)), g.Str("b")});
             return group;
         },
         1,
         "aabb",
         {{0, 4}, {0, 4}}},
        {"(a(?1)?b) right to left",
         [](GraphBuilder& g) {
             // Read right to left, the balanced run "aabb" ends at the text's end and the "x"
             // before it stays outside the match.
             CSeqNode* group = g.Group(1, nullptr, kBack);
             group->items.data[1] =
                 g.Seq({g.Str("a", kBack), g.Opt(g.Call(1, group)), g.Str("b", kBack)}, kBack);
             return group;
         },
         1,
         "xaabb",
         {{1, 5}, {1, 5}},
         kBack},
        {"(a(?1)?b)c: recursion backtracked",
         [](GraphBuilder& g) {
             // The inner call and the outer pass together take "aabb" as group 1, and the "c"
             // follows, giving {0, 5}.
             CSeqNode* group = g.Group(1, nullptr);
             group->items.data[1] = g.Seq({g.Str("a"), g.Opt(g.Call(1, group)), g.Str("b")});
             return g.Seq({group, g.Str("c")});
         },
         1,
         "aabbc",
         {{0, 5}, {0, 4}}},
        {"(a(?1)?b)c: inner pass kept when the outer one fails",
         [](GraphBuilder& g) {
             // At 0 the inner pass takes "ab" but the outer "b" then meets "c", and skipping the
             // call leaves "a" where "b" is needed. At 1 a single pass "ab" is followed by "c".
             CSeqNode* group = g.Group(1, nullptr);
             group->items.data[1] = g.Seq({g.Str("a"), g.Opt(g.Call(1, group)), g.Str("b")});
             return g.Seq({group, g.Str("c")});
         },
         1,
         "aabc",
         {{1, 4}, {1, 3}}},
    });
}

}  // namespace
