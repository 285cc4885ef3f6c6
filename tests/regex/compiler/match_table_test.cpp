/*
 * Checks each table row's first-match description against its expected string.
 */
#include "match_case.h"

TEST_P(MatchTableTest, FirstMatch) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(match_helpers::FirstMatch(c.pattern, c.flags, c.text), c.expected);
}
