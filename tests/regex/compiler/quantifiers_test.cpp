/*
 * Checks how quantifiers are read and matched, which node each form compiles to and how decimal
 * counts are parsed. Match tables cover greedy, lazy and possessive forms and braces that are not
 * quantifiers. NodeKinds casts the compiled root to read the chosen node and its counts.
 * ParseDecimal and ReadWholeNumber are called directly on short strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "match_case.h"
#include "regex/compiler/parse_decimal.h"
#include "regex/nodes/nodes.h"
#include "regex/regex.h"

namespace {

// The rows show that a quantifier after a quantifier is a literal character: "x{2}{3}" matches
// "xx{3}" and "a**" needs a star. Braces without a readable count, as in a{x}, a{} and a{,4},
// leave the a out, so "ab" matches only at 1-2. "a{4,2}" takes four a's.
INSTANTIATE_TEST_SUITE_P(
    Quantifiers, MatchTableTest,
    testing::Values(
        MatchCase{"abc*", 0, "abccc", "0-5"}, MatchCase{"abc*", 0, "ab", "0-2"},
        MatchCase{"(abc)*", 0, "abcabc", "0-6 1:3-6"}, MatchCase{"a{3}", 0, "aaaa", "0-3"},
        MatchCase{"a{2,}", 0, "aaaa", "0-4"}, MatchCase{"a{2,4}?", 0, "aaaa", "0-2"},
        MatchCase{"a{2,4}+a", 0, "aaaa", "none"}, MatchCase{"a{2,4}+a", 0, "aaaaa", "0-5"},
        MatchCase{"a{0}", 0, "a", "0-0"}, MatchCase{"a{0,0}b", 0, "ab", "1-2"},
        MatchCase{"a{0,1}b", 0, "aab", "1-3"}, MatchCase{"a{ 2 , 4 }", 0, "aaaaa", "0-4"},
        MatchCase{"a {2}", FREE_SPACING, "aa", "0-2"}, MatchCase{"x{2}{3}", 0, "xx{3}", "0-5"},
        MatchCase{"a*?b", 0, "aab", "0-3"}, MatchCase{"a*+a", 0, "aaa", "none"},
        MatchCase{"a?+a", 0, "a", "none"}, MatchCase{"a??b", 0, "ab", "0-2"},
        MatchCase{"a??", 0, "a", "0-0"}, MatchCase{"a*?", 0, "aaa", "0-0"},
        MatchCase{"a{x}b", 0, "ab", "1-2"}, MatchCase{"a{}b", 0, "ab", "1-2"},
        MatchCase{"a{,4}b", 0, "ab", "1-2"}, MatchCase{"ab{", 0, "ab", "0-1"},
        MatchCase{"ab{2", 0, "abb", "0-3"}, MatchCase{"a{4,2}", 0, "aaaaa", "0-4"},
        MatchCase{"a{2}?", 0, "aaa", "0-2"}, MatchCase{"a{2}+", 0, "aaa+", "0-2"},
        MatchCase{"{2}", 0, "x{2}", "1-4"}, MatchCase{"a**", 0, "aa*", "0-3"},
        MatchCase{"a**", 0, "aa", "none"}, MatchCase{"a+?+", 0, "aa+", "0-3"},
        MatchCase{"(?:a|ab)*c", 0, "abac", "2-4"}, MatchCase{"(?:a|ab)*?c", 0, "abac", "0-4"},
        MatchCase{"(?:|a)*", 0, "aa", "0-2"}, MatchCase{"(?:)*", 0, "a", "0-0"},
        MatchCase{"(?:){3}", 0, "a", "0-0"}, MatchCase{"(a)*+", 0, "aa", "0-2 1:1-2"},
        MatchCase{"(a?)*", 0, "aa", "0-2 1:1-2"}, MatchCase{"^*a", 0, "ba", "1-2"},
        MatchCase{"(a)\\1{2}", 0, "aaa", "0-3 1:0-1"}, MatchCase{"(?i)*a", 0, "A", "0-1"},
        MatchCase{"[ab]{2}c", 0, "xabc", "1-4"}, MatchCase{"a{1,3}", 0, "aaaa", "0-3"}));

TEST(Quantifiers, CountsHaveAtMostThreeDigits) {
    // `a{1000}` is `a{100}`, and so is `a{1000,2000}`: after three digits comes a `0`, not `,`.
    for (const char* pattern : {"a{1000}", "a{1000,2000}"}) {
        // One hundred a's match in full, and ninety-nine do not match at all.
        EXPECT_EQ(match_helpers::FirstMatch(pattern, 0, std::string(100, 'a')), "0-100");
        EXPECT_EQ(match_helpers::FirstMatch(pattern, 0, std::string(99, 'a')), "none");
    }
}

// A greedy node keeps the minimum in repeatCount and the room above it in extra. An unbounded
// maximum is 2147483647, so a* has extra 2147483647 and a{2,} has 2147483645.
TEST(Quantifiers, NodeKinds) {
    struct {
        const char* pattern;
        int minimum;
        int maximum;
    } cases[] = {{"a{2,}", 2, 2147483647},
                 {"a*", 0, 2147483647},
                 {"a+", 1, 2147483647},
                 {"a?", 0, 1},
                 {"a{2,4}", 2, 4}};
    for (const auto& c : cases) {
        CRegex regex(c.pattern, 0);
        auto* greedy = dynamic_cast<CGreedyNode*>(regex.Root());
        ASSERT_NE(greedy, nullptr) << c.pattern;
        EXPECT_EQ(dynamic_cast<CPossessiveNode*>(regex.Root()), nullptr) << c.pattern;
        EXPECT_EQ(greedy->repeatCount, c.minimum) << c.pattern;
        EXPECT_EQ(greedy->extra, c.maximum - c.minimum) << c.pattern;
    }
    // An exact count compiles to a repeat node, not a greedy one.
    CRegex exact("a{3}", 0);
    auto* repeat = dynamic_cast<CRepeatNode*>(exact.Root());
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(dynamic_cast<CGreedyNode*>(exact.Root()), nullptr);
    EXPECT_EQ(repeat->repeatCount, 3);

    CRegex lazy("a{2,4}?", 0);
    auto* lazyNode = dynamic_cast<CLazyNode*>(lazy.Root());
    ASSERT_NE(lazyNode, nullptr);
    // Here extra is 4 - 2.
    EXPECT_EQ(lazyNode->extra, 2);

    CRegex possessive("a{2,4}+", 0);
    EXPECT_NE(dynamic_cast<CPossessiveNode*>(possessive.Root()), nullptr);

    CRegex dropped("a{0}", 0);
    // A zero count drops the atom and leaves the empty node.
    EXPECT_NE(dynamic_cast<CEmptyNode*>(dropped.Root()), nullptr);
}

// ParseDecimal moves the pointer it is given past spaces, tabs and up to three digits. " 12 ,"
// consumes the space on each side, and "1234" stops after 123. With no digit it returns 0, leaves
// the value at -7 and does not move the pointer.
TEST(ParseDecimal, ReadsUpToThreeDigitsWithSpaceAround) {
    struct {
        const char* text;
        int result;
        int value;
        int consumed;
    } cases[] = {{" 12 ,", 1, 12, 4}, {"1234", 1, 123, 3}, {"x1", 0, -7, 0},
                 {"  ", 0, -7, 0},    {"007", 1, 7, 3},    {"9\t}", 1, 9, 2}};
    for (const auto& c : cases) {
        const char* text = c.text;
        int value = -7;
        EXPECT_EQ(ParseDecimal(text, value), c.result) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(text - c.text, c.consumed) << c.text;
    }
}

// ReadWholeNumber accepts only a buffer that holds nothing but a number and the space around it.
// It rejects trailing letters, an empty buffer, four digits and an embedded NUL.
TEST(ParseDecimal, WholeNumbersOnly) {
    int value = -1;
    CStrBuf spaced(" 2 ", 3);
    EXPECT_TRUE(ReadWholeNumber(spaced, value));
    EXPECT_EQ(value, 2);
    for (const char* text : {"2x", "", "1234", "x"}) {
        CStrBuf name(text, static_cast<int>(std::strlen(text)));
        EXPECT_FALSE(ReadWholeNumber(name, value)) << text;
    }
    CStrBuf withNul("1\0", 2);
    EXPECT_FALSE(ReadWholeNumber(withNul, value));
}

}  // namespace
