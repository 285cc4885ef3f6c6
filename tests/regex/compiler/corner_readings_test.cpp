// Readings of sets, counts, white space and back-reference numbers where a pattern's plain
// meaning once gave a wrong result: a colon in a set, ranges across 0x7F/0x80, the possessive
// and lazy marks of exact counts, the white-space class in both directions, and the digits of
// a back-reference.

#include "match_case.h"

// "[[:]+" on "x[:[y" gives 1-4, because an opening "[:" with no closing ":]" leaves both
// characters as plain set members.
INSTANTIATE_TEST_SUITE_P(
    ColonInASet, MatchTableTest,
    testing::Values(MatchCase{"\\d+[:]\\d+", 0, "12:30", "0-5"}, MatchCase{"[:.]", 0, "a.", "1-2"},
                    MatchCase{"[:.]", 0, "a:", "1-2"}, MatchCase{"[:a]", 0, "a", "0-1"},
                    MatchCase{"[[:]+", 0, "x[:[y", "1-4"}, MatchCase{"[^:]+", 0, "ab:c", "0-2"},
                    MatchCase{"[[:digit:]:]+", 0, "a1:2b", "1-4"},
                    MatchCase{"[:alpha:]+", 0, "1ab:", "1-3"},
                    MatchCase{"[[:^digit:]]+", 0, "1ab2", "1-3"},
                    MatchCase{"[:]", BACKWARD, "a:b", "1-2"}));

// Sets work on single bytes. "[^\x00-\x7f]+" on "a\xc3\xa9z" covers the two high bytes as 1-3.
// [\x7f-\x80] spans the 0x7F/0x80 boundary, matching 1-3 but stopping before \x81.
INSTANTIATE_TEST_SUITE_P(RangesAcrossHighBytes, MatchTableTest,
                         testing::Values(MatchCase{"[\\x00-\\xff]+", 0, "abc", "0-3"},
                                         MatchCase{"[\\x20-\\xff]+", 0, "hi there", "0-8"},
                                         MatchCase{"[a-\\xff]", 0, "z", "0-1"},
                                         MatchCase{"[^\\x00-\\x7f]+", 0, "a\xc3\xa9z", "1-3"},
                                         MatchCase{"[\\x7f-\\x80]+", 0, "a\x7f\x80\x81", "1-3"},
                                         MatchCase{"[a-\\xff]+", BACKWARD, "A\xe9z", "1-3"},
                                         MatchCase{"[A-\\xff]", CASELESS, "0a", "1-2"}));

// A + after an exact count makes the count possessive. In "(?:a|ab){1}+c" on "abc" the group keeps
// "a" and never retries "ab", so c meets b and fails; without the + it gives 0-3. After {0}, the ?
// and + are marks rather than literals, so "a{0}+b" on "+b" matches only b at 1-2.
INSTANTIATE_TEST_SUITE_P(
    MarksAfterExactCounts, MatchTableTest,
    testing::Values(
        MatchCase{"(?:a|ab){1}+c", 0, "abc", "none"}, MatchCase{"(?:a|ab){1}c", 0, "abc", "0-3"},
        MatchCase{"(a+){1}+a", 0, "aaaa", "none"}, MatchCase{"(a+){1}a", 0, "aaaa", "0-4 1:0-3"},
        MatchCase{"(?:ab|a){2}+c", 0, "abac", "0-4"}, MatchCase{"a{2}+", 0, "aaa", "0-2"},
        MatchCase{"c(?:b|ab){1}+", BACKWARD, "cab", "none"},
        MatchCase{"c(?:b|ab){1}", BACKWARD, "cab", "0-3"},
        MatchCase{"(?:a|ab){1}?c", 0, "abc", "0-3"}, MatchCase{"a{0}?b", 0, "b", "0-1"},
        MatchCase{"a{0}?b", 0, "?b", "1-2"}, MatchCase{"a{0,0}?b", 0, "b", "0-1"},
        MatchCase{"a{0}+b", 0, "+b", "1-2"}, MatchCase{"a{0,0}+b", 0, "ab", "1-2"}));

// Form feed and vertical tab count as white space in both directions and inside a look-behind. So
// \s+ covers all six characters, 1-7, either way.
INSTANTIATE_TEST_SUITE_P(WhiteSpaceBothWays, MatchTableTest,
                         testing::Values(MatchCase{"\\sx", 0, "\fx", "0-2"},
                                         MatchCase{"\\sx", 0, "\vx", "0-2"},
                                         MatchCase{"(?<=\\s)x", 0, "\fx", "1-2"},
                                         MatchCase{"\\s+", 0, "a \t\r\n\f\vb", "1-7"},
                                         MatchCase{"\\s+", BACKWARD, "a \t\r\n\f\vb", "1-7"},
                                         MatchCase{"\\S+", 0, "\fab\v", "1-3"},
                                         MatchCase{"[^\\s]", 0, "\f\va", "2-3"}));

// A comment, a quoted run, a stray \E or a free-spacing blank between \1 and 2 ends the digit run.
// The reference then stays group 1 and the 2 is a literal. Only with nothing in between does \12
// read as group 12.
INSTANTIATE_TEST_SUITE_P(BackrefDigitsInOneRun, MatchTableTest,
                         testing::Values(MatchCase{"(a)\\1(?#)2", 0, "aa2", "0-3 1:0-1"},
                                         MatchCase{"(a)\\1\\Q2\\E", 0, "aa2", "0-3 1:0-1"},
                                         MatchCase{"(a)\\1\\E2", 0, "aa2", "0-3 1:0-1"},
                                         MatchCase{"(a)\\1 2", FREE_SPACING, "aa2", "0-3 1:0-1"},
                                         MatchCase{"(a)\\g1(?#)2", 0, "aa2", "0-3 1:0-1"},
                                         MatchCase{"(a)\\12", 0, "aa12", "none"}));
