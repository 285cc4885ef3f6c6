#include <gtest/gtest.h>

#include "match_case.h"
#include "regex/regex.h"

namespace {

INSTANTIATE_TEST_SUITE_P(
    Anchors, MatchTableTest,
    testing::Values(
        // Without LINE_ANCHORS `$` holds only at the very end of the text, not before a final
        // line feed; \Z is the anchor that does.
        MatchCase{"abc$", 0, "abc\n", "none"}, MatchCase{"abc\\Z", 0, "abc\n", "0-3"},
        MatchCase{"abc$", LINE_ANCHORS, "abc\n", "0-3"}, MatchCase{"a$", 0, "a", "0-1"},
        MatchCase{"^b$", 0, "a\nb", "none"}, MatchCase{"^b$", LINE_ANCHORS, "a\nb", "2-3"},
        MatchCase{"^b", LINE_ANCHORS, "a\nb", "2-3"}, MatchCase{"^b", 0, "a\nb", "none"},
        MatchCase{"\\Ab", LINE_ANCHORS, "a\nb", "none"},
        MatchCase{"a\\z", LINE_ANCHORS, "a\n", "none"}, MatchCase{"\\bb", 0, "ab b", "3-4"},
        MatchCase{"\\Bb", 0, "ab b", "1-2"}, MatchCase{"a\\Z", 0, "a\r\n", "0-1"},
        MatchCase{"\\b", 0, "\xe9", "none"}, MatchCase{"$", 0, "ab", "2-2"},
        MatchCase{"\\Ga", 0, "ba", "1-2"}, MatchCase{"(?g)\\Ga", 0, "ba", "none"},
        MatchCase{"\\Ga", SEARCH_ANCHOR, "ab", "0-1"},
        MatchCase{"\\Ga", SEARCH_ANCHOR, "ba", "none"}));

}  // namespace
