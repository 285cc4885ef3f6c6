/*
 * Checks how patterns parse into nodes and what they then match. The table cases cover
 * alternation, groups, inline flags, look-around, faulty patterns and right-to-left matching. The
 * structural tests downcast the compiled root to check node kinds, item order and node sharing.
 * The last test lists every match of a repeated search to show how \G ties each match to the end
 * of the one before.
 */
#include <gtest/gtest.h>

#include "match_case.h"
#include "regex/nodes/nodes.h"
#include "regex/regex.h"

namespace {

// Alternatives are tried left to right, so "a|ab" takes "a" and "|a" takes the empty branch at
// 0-0. A group that took no part reads "1:-", and a repeated group keeps its last pass, 1-2 in
// "(a|b)+". Captures made inside an atomic group are dropped when its branch later fails.
INSTANTIATE_TEST_SUITE_P(
    AlternationSequenceAndGroups, MatchTableTest,
    testing::Values(MatchCase{"a|b|c", 0, "xc", "1-2"}, MatchCase{"abc", 0, "xxabc", "2-5"},
                    MatchCase{"a(b)", 0, "ab", "0-2 1:1-2"},
                    MatchCase{"(?:a|ab)c", 0, "abc", "0-3"}, MatchCase{"a|ab", 0, "ab", "0-1"},
                    MatchCase{"(a)|b", 0, "b", "0-1 1:-"},
                    MatchCase{"(a)(?:b)(c)", 0, "abc", "0-3 1:0-1 2:2-3"},
                    MatchCase{"((a)b)", 0, "ab", "0-2 1:0-2 2:0-1"},
                    MatchCase{"(a|b)+", 0, "ab", "0-2 1:1-2"}, MatchCase{"a|", 0, "b", "0-0"},
                    MatchCase{"|a", 0, "a", "0-0"}, MatchCase{"", 0, "abc", "0-0"},
                    MatchCase{"()", 0, "x", "0-0 1:0-0"}, MatchCase{"(?:)", 0, "x", "0-0"},
                    MatchCase{"(?>a|ab)c", 0, "abc", "none"},
                    MatchCase{"(?>(a))c|ab", 0, "ab", "0-2 1:-"}));

// Readings that differ from other engines on purpose.
INSTANTIATE_TEST_SUITE_P(
    DeliberateReadings, MatchTableTest,
    testing::Values(
        // Without LINE_ANCHORS `$` holds only at the very end, not before a final line feed.
        MatchCase{"a$", 0, "a\n", "none"},
        // A reworked optional pass is kept as the last one: no further pass follows it.
        MatchCase{"(?:a|ab)*c", 0, "abac", "2-4"},
        // A look-behind is a right-to-left match of any length.
        MatchCase{"(?<=^\\w+,\\s*)x", 0, "abc, x", "5-6"},
        MatchCase{"(?<=(?:ab|c)+)d", 0, "ababcd", "5-6"},
        // `(?x)` is no flag; free spacing is a compile flag only.
        MatchCase{"(?x)a b", 0, "ab", "none"},
        // A `)` that closes no group ends the pattern.
        MatchCase{"ab)c", 0, "abd", "0-2"}));

// An inline flag lasts to the end of its group but carries across |. So "a(?i)b|c" matches "C",
// yet "(a(?i)b)c" rejects "aBC". An empty (?) is skipped, and an unterminated "(?i" ends the
// pattern with an empty match.
INSTANTIATE_TEST_SUITE_P(
    InlineFlags, MatchTableTest,
    testing::Values(
        MatchCase{"a(?i)b|c", 0, "aB", "0-2"}, MatchCase{"a(?i)b|c", 0, "AB", "none"},
        MatchCase{"a(?i)b|c", 0, "C", "0-1"}, MatchCase{"(a(?i)b)c", 0, "aBc", "0-3 1:0-2"},
        MatchCase{"(a(?i)b)c", 0, "aBC", "none"}, MatchCase{"(?i:a)b", 0, "Ab", "0-2"},
        MatchCase{"(?i:a)b", 0, "AB", "none"}, MatchCase{"a(?-i)b", CASELESS, "Ab", "0-2"},
        MatchCase{"a(?-i)b", CASELESS, "AB", "none"}, MatchCase{"(?:(?i)a)a", 0, "AA", "none"},
        MatchCase{"(?:(?i)a)a", 0, "Aa", "0-2"}, MatchCase{"(?i(ab))", 0, "AB", "0-2 1:0-2"},
        MatchCase{"(?x)a b", 0, "a b", "0-3"}, MatchCase{"(?x)a b", 0, "ab", "none"},
        MatchCase{"(?s).", 0, "\n", "0-1"}, MatchCase{".", 0, "\n", "none"},
        MatchCase{".", DOT_ALL, "\n", "0-1"}, MatchCase{"(?-s).", DOT_ALL, "\n", "none"},
        MatchCase{"(?m)^b", 0, "a\nb", "2-3"}, MatchCase{"(?M)b$", 0, "b\na", "0-1"},
        MatchCase{"(?i-i)a", 0, "A", "none"}, MatchCase{"(?I)a", 0, "A", "0-1"},
        MatchCase{"(?zq)a", 0, "a", "0-1"}, MatchCase{"(?i", 0, "x", "0-0"},
        MatchCase{"(?)a", 0, "a", "0-1"}, MatchCase{"(?is:a.)", 0, "A\n", "0-2"},
        MatchCase{"(?-i:a)(?i:b)", CASELESS, "aB", "0-2"}, MatchCase{"(?g)\\Ga", 0, "ba", "none"},
        MatchCase{"\\Ga", 0, "ba", "1-2"}, MatchCase{"(?G)\\Ga", 0, "ab", "0-1"}));

// A capture inside a negative look-ahead is not kept and reads "1:-", while one inside a positive
// look-ahead is kept. In a backward search, "(?<=a)b" over "abab" reports the rightmost b, 3-4.
INSTANTIATE_TEST_SUITE_P(
    LookAround, MatchTableTest,
    testing::Values(MatchCase{"(?<=ab)c", 0, "abc", "2-3"}, MatchCase{"(?<=ab)c", 0, "xbc", "none"},
                    MatchCase{"(?<!a)b", 0, "ab", "none"}, MatchCase{"(?<!a)b", 0, "cb", "1-2"},
                    MatchCase{"(?<=a+b*)c", 0, "xaabbc", "5-6"},
                    // Right to left, the last pass of the group is the leftmost one.
                    MatchCase{"(?<=^(a|bc)+)x", 0, "abcax", "4-5 1:0-1"},
                    MatchCase{"(?=(a))a", 0, "a", "0-1 1:0-1"},
                    MatchCase{"(?!(a))b", 0, "b", "0-1 1:-"},
                    MatchCase{"a(?=b)", BACKWARD, "ab", "0-1"},
                    MatchCase{"(?<=a)b", BACKWARD, "abab", "3-4"}));

// These faulty patterns still compile and match. A stray ) ends the pattern, so "a)b" finds only a
// at 1-2. Unclosed groups close at the end, so "((((" yields four empty captures. A leading * is a
// literal. "[:x:]" is a set of : and x, leaving a literal ] after it.
INSTANTIATE_TEST_SUITE_P(
    FaultyPatterns, MatchTableTest,
    testing::Values(MatchCase{"a)b", 0, "xab", "1-2"}, MatchCase{")", 0, "x", "0-0"},
                    MatchCase{"(ab", 0, "ab", "0-2 1:0-2"}, MatchCase{"(a|", 0, "b", "0-0 1:0-0"},
                    MatchCase{"*a", 0, "x*a", "1-3"}, MatchCase{"a|*", 0, "*", "0-1"},
                    MatchCase{"}a", 0, "}a", "0-2"}, MatchCase{"(?", 0, "x", "0-0"},
                    MatchCase{"(?Q)a", 0, "a", "0-1"}, MatchCase{"a-:b", 0, "a-:b", "0-4"},
                    MatchCase{"]", 0, "]", "0-1"}, MatchCase{"[:x:]]", 0, "]", "none"},
                    MatchCase{"a(?<=", 0, "a", "0-1"},
                    MatchCase{"((((", 0, "x", "0-0 1:0-0 2:0-0 3:0-0 4:0-0"}));

// Right to left, a reference is met before its group is set, so "(a)\1" fails while "\1(a)"
// matches. In "(a+)(a+)" the right group is matched first and takes greedily, 1-4, leaving a
// single a to group 1.
INSTANTIATE_TEST_SUITE_P(RightToLeft, MatchTableTest,
                         testing::Values(MatchCase{"(a)(b)", BACKWARD, "ab", "0-2 1:0-1 2:1-2"},
                                         MatchCase{"abc", BACKWARD, "xabcabc", "4-7"},
                                         MatchCase{"a+", BACKWARD, "baaa", "1-4"},
                                         MatchCase{"(a+)(a+)", BACKWARD, "aaaa", "0-4 1:0-1 2:1-4"},
                                         MatchCase{"(a)\\1", BACKWARD, "aa", "none"},
                                         MatchCase{"\\1(a)", BACKWARD, "aa", "0-2 1:1-2"},
                                         MatchCase{"[a-c]+\\d", BACKWARD, "x1ab2", "2-5"},
                                         MatchCase{"^a", BACKWARD, "aa", "0-1"},
                                         MatchCase{"a$", BACKWARD, "aa", "1-2"},
                                         MatchCase{"\\w+", BACKWARD, "ab cd", "3-5"},
                                         MatchCase{"\\s\\S", BACKWARD, "a\fb", "1-3"},
                                         MatchCase{"(?i)AB", BACKWARD, "xab", "1-3"},
                                         MatchCase{"(?<n>a)b", BACKWARD, "ab", "0-2 1:0-1"}));

TEST(GrammarStructure, LiteralRunsAlternationsAndSequences) {
    CRegex alternation("a|b|c", 0);
    auto* alt = dynamic_cast<CAltNode*>(alternation.Root());
    ASSERT_NE(alt, nullptr);
    ASSERT_EQ(alt->alternatives.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(dynamic_cast<CStringNode*>(alt->alternatives.GetAt(i, nullptr)), nullptr);
    }

    CRegex run("abc", 0);
    auto* literal = dynamic_cast<CStringNode*>(run.Root());
    ASSERT_NE(literal, nullptr);
    EXPECT_EQ(literal->literal.Count(), 3);

    CRegex sequence("a(b)", 0);
    auto* seq = dynamic_cast<CSeqNode*>(sequence.Root());
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(seq->items.Count(), 2);

    // A run ends before the last literal in front of a quantifier.
    CRegex quantified("abc*", 0);
    auto* items = dynamic_cast<CSeqNode*>(quantified.Root());
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->items.Count(), 2);
    // "abc*" splits into the literal "ab" plus a greedy node over c, so the star binds to c alone.
    EXPECT_EQ(dynamic_cast<CStringNode*>(items->items.GetAt(0, nullptr))->literal.Count(), 2);
    EXPECT_NE(dynamic_cast<CGreedyNode*>(items->items.GetAt(1, nullptr)), nullptr);
}

// With BACKWARD, a group compiles to a backward sequence. Its first item is the closing capture
// mark and its third is the opening one.
TEST(GrammarStructure, RightToLeftGroupPutsTheOpeningMarkLast) {
    CRegex regex("(a)", BACKWARD);
    auto* seq = dynamic_cast<CSeqNode*>(regex.Root());
    ASSERT_NE(seq, nullptr);
    EXPECT_NE(seq->backward, 0);
    auto* first = dynamic_cast<CCaptureNode*>(seq->items.GetAt(0, nullptr));
    auto* last = dynamic_cast<CCaptureNode*>(seq->items.GetAt(2, nullptr));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_NE(first->closing, 0);
    EXPECT_EQ(last->closing, 0);
}

// Each stock class is one shared node. Both \d items are the same pointer, as are both dots, so
// changing a field of such a node changes every place it is used.
TEST(GrammarStructure, StockNodesAreShared) {
    CRegex regex("\\d.\\d.", 0);
    auto* seq = dynamic_cast<CSeqNode*>(regex.Root());
    ASSERT_NE(seq, nullptr);
    ASSERT_EQ(seq->items.Count(), 4);
    EXPECT_EQ(seq->items.GetAt(0, nullptr), seq->items.GetAt(2, nullptr));
    EXPECT_EQ(seq->items.GetAt(1, nullptr), seq->items.GetAt(3, nullptr));
    EXPECT_NE(seq->items.GetAt(0, nullptr), seq->items.GetAt(1, nullptr));
}

// Without the g flag, \G compiles to an empty node, which is why "\Ga" finds the a in "ba". With
// (?g) it becomes a search-start node as the second sequence item.
TEST(GrammarStructure, SearchAnchorBuildsOnlyWithItsFlag) {
    CRegex plain("\\G", 0);
    EXPECT_NE(dynamic_cast<CEmptyNode*>(plain.Root()), nullptr);
    CRegex anchored("(?g)\\G", 0);
    auto* seq = dynamic_cast<CSeqNode*>(anchored.Root());
    ASSERT_NE(seq, nullptr);
    EXPECT_NE(dynamic_cast<CSearchStartNode*>(seq->items.GetAt(1, nullptr)), nullptr);
}

// With (?g) each match must start where the last one ended, so "aab" stops after 1-2. An empty
// pattern yields an empty match at every offset, including the end, 2-2.
TEST(GrammarMatches, SearchAnchorFollowsTheSearch) {
    EXPECT_EQ(match_helpers::AllMatches("(?g)\\Ga", 0, "aab"), "0-1,1-2");
    EXPECT_EQ(match_helpers::AllMatches("\\Ga", 0, "aba"), "0-1,2-3");
    EXPECT_EQ(match_helpers::AllMatches("", 0, "ab"), "0-0,1-1,2-2");
}

}  // namespace
