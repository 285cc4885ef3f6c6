// Text and line anchors, \Z before a final line break, word boundaries and the search-start
// anchor \G. Walks list every match of successive searches on one context.

#include "tests/regex/conformance/conformance_support.h"

namespace conformance {
namespace {

TEST(ConformanceAnchors, TextAnchorsWithoutLineAnchors) {
    ExpectMatches({
        {"^b$", 0, "a\nb", {}},
        // $ holds only at the very end of the text, not before a final line feed.
        {"a$", 0, "a\n", {}},
        {"abc$", 0, "abc\n", {}},
        {"a$", 0, "ab\na", {{3, 4}}},
        {R"(a\Z)", 0, "a\n", {{0, 1}}},
        {R"(abc\Z)", 0, "abc\n", {{0, 3}}},
        {R"(a\Z)", 0, "a\r\n", {{0, 1}}},
        // A lone carriage return at the end is no final line break for \Z.
        {R"(a\Z)", 0, "a\r", {}},
        {R"(a\z)", 0, "a\n", {}},
        {R"(a\z)", 0, "ba", {{1, 2}}},
        {"^a", 0, "ba", {}},
        {R"(\Aa)", 0, "a", {{0, 1}}},
    });
}

TEST(ConformanceAnchors, LineAnchors) {
    const int m = LINE_ANCHORS;
    ExpectMatches({
        {"^b$", m, "a\nb", {{2, 3}}},
        {"^b", m, "a\nb", {{2, 3}}},
        {"a$", m, "a\nb", {{0, 1}}},
        // \A, \z and \Z keep their meaning with the flag.
        {R"(\Aa)", m, "b\na", {}},
        {R"(b\z)", m, "b\na", {}},
        {R"(b\Z)", m, "b\na", {}},
    });
    ExpectWalks({
        // CR LF is one line break: no line start or end lies between its CR and LF.
        {"$", m, "a\r\n", -1, {{1, 1}, {3, 3}}},
        {"^", m, "a\r\n", -1, {{0, 0}, {3, 3}}},
        // A lone CR or a lone LF is a line break of its own.
        {"^", m, "a\rb", -1, {{0, 0}, {2, 2}}},
        {"$", m, "a\rb", -1, {{1, 1}, {3, 3}}},
        {"$", m, "a\nb", -1, {{1, 1}, {3, 3}}},
        {"^", m, "a\n\nb", -1, {{0, 0}, {2, 2}, {3, 3}}},
        {"^", m, "a\n", -1, {{0, 0}, {2, 2}}},
        {"^", m, "a\r", -1, {{0, 0}, {2, 2}}},
        {"$", m, "", -1, {{0, 0}}},
        {R"(\Z)", 0, "a\r\n", -1, {{1, 1}, {2, 2}, {3, 3}}},
        {R"(\Z)", 0, "ab\n", -1, {{2, 2}, {3, 3}}},
        {R"(\Z)", 0, "a\r", -1, {{2, 2}}},
        {"$", 0, "a\nb\n", -1, {{4, 4}}},
    });
}

TEST(ConformanceAnchors, WordBoundaries) {
    ExpectWalks({
        {R"(\b)", 0, "ab", -1, {{0, 0}, {2, 2}}},
        {R"(\B)", 0, "ab", -1, {{1, 1}}},
        {R"(\B)", 0, "", -1, {{0, 0}}},
        {R"(\b)", 0, "a b", -1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        // Bytes 0x80 to 0xFF are not word characters.
        {R"(\b)", 0, "\xE9", -1, {}},
        {R"(\b)", 0, "a\xE9", -1, {{0, 0}, {1, 1}}},
    });
    ExpectMatches({
        {R"(\bfoo\b)", 0, "afoo foo", {{5, 8}}},
        {R"(\Boo)", 0, "oo foo", {{4, 6}}},
        {R"(_\b)", 0, "_-", {{0, 1}}},
    });
}

TEST(ConformanceAnchors, SearchStartAnchor) {
    ExpectWalks({
        // Without the flag \G is the empty node and matches everywhere.
        {R"(\Ga)", 0, "ba", -1, {{1, 2}}},
        {R"(\Ga)", SEARCH_ANCHOR, "ba", -1, {}},
        {R"(\Ga)", SEARCH_ANCHOR, "aab", -1, {{0, 1}, {1, 2}}},
        {R"((?g)\Ga)", 0, "aab", -1, {{0, 1}, {1, 2}}},
        {R"((?G)\Ga)", 0, "ba", -1, {}},
        {R"(\Ga)", SEARCH_ANCHOR, "bab", 1, {{1, 2}}},
        // After an empty match the next search begins one step further, and \G holds there.
        {R"(\G)", SEARCH_ANCHOR, "ab", -1, {{0, 0}, {1, 1}, {2, 2}}},
    });
}

}  // namespace
}  // namespace conformance
