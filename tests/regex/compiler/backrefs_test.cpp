/*
 * Checks how the compiler reads back-references. The table cases pair a pattern, compile flags and
 * a subject with the expected whole-match and group spans. Two further tests open the compiled
 * tree to check which group number each reference node ends up with.
 */
#include <gtest/gtest.h>

#include "match_case.h"
#include "regex/nodes/nodes.h"
#include "regex/regex.h"

namespace {

INSTANTIATE_TEST_SUITE_P(
    BackReferences, MatchTableTest,
    testing::Values(
        MatchCase{"(a)\\1", 0, "aa", "0-2 1:0-1"}, MatchCase{"(?<x>a)\\k<x>", 0, "aa", "0-2 1:0-1"},
        MatchCase{"(?<x>a)\\k'x'", 0, "aa", "0-2 1:0-1"},
        MatchCase{"(?<x>a)\\k<X>", 0, "aa", "0-2 1:0-1"},
        MatchCase{"(?<x>a)\\g<x>", 0, "aa", "0-2 1:0-1"}, MatchCase{"(a)\\12", 0, "aa12", "none"},
        MatchCase{"(a)\\k1", 0, "aa", "0-2 1:0-1"}, MatchCase{"(a)\\g1", 0, "aa", "0-2 1:0-1"},
        MatchCase{"a\\k", 0, "aa", "0-2"}, MatchCase{"a\\0", 0, "aa", "0-2"},
        MatchCase{"(a)(b)\\k<2>", 0, "abb", "0-3 1:0-1 2:1-2"},
        MatchCase{"(a)(b)\\k< 2 >", 0, "abb", "0-3 1:0-1 2:1-2"},
        MatchCase{"(a)\\1234", 0, "aa4", "none"}, MatchCase{"(a)?b\\1", 0, "b", "none"},
        MatchCase{"(a\\1)", 0, "aa", "0-2 1:0-2"}, MatchCase{"(a)\\1", CASELESS, "aA", "0-2 1:0-1"},
        MatchCase{"(a)(?i)\\1", 0, "aA", "0-2 1:0-1"}, MatchCase{"(a)\\1", 0, "aA", "none"},
        MatchCase{"\\k<none>", 0, "x", "none"}, MatchCase{"a\\k<none>|b", 0, "ab", "1-2"},
        MatchCase{"\\k<x>?(?<x>a)", 0, "a", "0-1 1:0-1"},
        MatchCase{"(a)\\k<1", 0, "aa", "0-2 1:0-1"}));

TEST(BackReferences, NumbersHaveAtMostThreeDigits) {
    // \1234 is \123 followed by the literal 4.
    CRegex regex("\\1234", 0);
    auto* seq = dynamic_cast<CSeqNode*>(regex.Root());
    ASSERT_NE(seq, nullptr);
    auto* ref = dynamic_cast<CBackrefNode*>(seq->items.GetAt(0, nullptr));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->group, 123);
    auto* rest = dynamic_cast<CStringNode*>(seq->items.GetAt(1, nullptr));
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(std::string(rest->literal.CStr()), "4");
}

// \k<late> comes before its group yet gets group 1, so names are resolved only once the whole
// pattern has been read. The unknown name keeps the negative number pinned here instead.
TEST(BackReferences, NamesResolveAfterParsing) {
    CRegex regex("\\k<late>(?<late>a)\\k<none>", 0);
    auto* seq = dynamic_cast<CSeqNode*>(regex.Root());
    ASSERT_NE(seq, nullptr);
    auto* early = dynamic_cast<CBackrefNode*>(seq->items.GetAt(0, nullptr));
    auto* missing = dynamic_cast<CBackrefNode*>(seq->items.GetAt(2, nullptr));
    ASSERT_NE(early, nullptr);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(early->group, 1);
    EXPECT_EQ(missing->group, -3);
}

}  // namespace
