#include <gtest/gtest.h>

#include "match_helpers.h"
#include "regex/regex.h"

using match_helpers::AllMatches;
using match_helpers::FirstMatch;

namespace {

struct MatchCase {
    const char* pattern;
    int flags;
    const char* text;
    const char* expected;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << "/" << c.pattern << "/ flags " << c.flags << " on \"" << c.text << "\"";
}

class GrammarTest : public testing::TestWithParam<MatchCase> {};

TEST_P(GrammarTest, FirstMatch) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(FirstMatch(c.pattern, c.flags, c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    AlternationSequenceAndGroups, GrammarTest,
    testing::Values(MatchCase{"a|b|c", 0, "xc", "1-2"}, MatchCase{"abc", 0, "xxabc", "2-5"},
                    MatchCase{"a(b)", 0, "ab", "0-2 1:1-2"},
                    MatchCase{"(?:a|ab)c", 0, "abc", "0-3"}, MatchCase{"a|ab", 0, "ab", "0-1"},
                    MatchCase{"(a)|b", 0, "b", "0-1 1:-"},
                    MatchCase{"(a)(?:b)(c)", 0, "abc", "0-3 1:0-1 2:2-3"},
                    MatchCase{"((a)b)", 0, "ab", "0-2 1:0-2 2:0-1"}, MatchCase{"a|", 0, "b", "0-0"},
                    MatchCase{"", 0, "abc", "0-0"}, MatchCase{"()", 0, "x", "0-0 1:0-0"}));

}  // namespace
