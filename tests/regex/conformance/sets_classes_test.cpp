// Bracketed sets, ranges, class escapes, named classes, the dot, case folding of sets and the
// unsigned ordering of bytes 0x80 to 0xFF.

#include "tests/regex/conformance/conformance_support.h"

namespace conformance {
namespace {

TEST(ConformanceSets, MembersAndRanges) {
    ExpectMatches({
        {"[a-z]+", 0, "AbcD", {{1, 3}}},
        {"[^a-z]", 0, "abC", {{2, 3}}},
        // A class escape next to - makes the - a character.
        {R"([\d-z])", 0, "-", {{0, 1}}},
        {R"([\d-z])", 0, "5", {{0, 1}}},
        {R"([\d-z])", 0, "m", {}},
        {R"([a-\d])", 0, "-", {{0, 1}}},
        {R"([a-\d])", 0, "b", {}},
        {R"([a\-z])", 0, "m", {}},
        {R"([a\-z])", 0, "-", {{0, 1}}},
        {"[a-]", 0, "-", {{0, 1}}},
        {"[-a]", 0, "-", {{0, 1}}},
        {"[-a]", 0, "b", {}},
        // The end of a range may be an escaped character.
        {R"([\--/])", 0, ".", {{0, 1}}},
        {R"([\--/])", 0, ",", {}},
        {"[--/]", 0, ".", {{0, 1}}},
        {R"([\x41-\x43])", 0, "B", {{0, 1}}},
        {R"([\w.])", 0, "!._", {{1, 2}}},
        {R"([\w.])", 0, "!", {}},
        // A [ not followed by : is a character inside a set.
        {"[a[b]", 0, "[", {{0, 1}}},
        // Control characters without meaning in a set stand for themselves.
        {R"([\A])", 0, "A", {{0, 1}}},
        {R"([\1])", 0, "\\", {{0, 1}}},
        {R"([\1])", 0, "1", {{0, 1}}},
        {"[*+?{}|()$.]", 0, "a.", {{1, 2}}},
        {"[*+?{}|()$.]", 0, "}", {{0, 1}}},
        // A reversed range matches nothing.
        {"[z-a]", 0, "amz", {}},
        // ] right after [ closes the set: [] is empty, [^] matches any character.
        {"x[]", 0, "x]", {}},
        {"[]]", 0, "]", {}},
        {"a[^]b", 0, "a\nb", {{0, 3}}},
        {"[^]a]", 0, "xa]", {{0, 3}}},
        // After a range a - is a character again.
        {"[a-c-e]", 0, "d-", {{1, 2}}},
        {"[a-c-e]", 0, "de", {{1, 2}}},
        // An unclosed set ends at the end of the pattern.
        {"[ab", 0, "xb", {{1, 2}}},
    });
}

TEST(ConformanceSets, NegatedSetNeverMatchesOutsideTheText) {
    ExpectMatches({
        {"a[^b]", 0, "a", {}},
        {"[^a]", 0, "", {}},
    });
}

TEST(ConformanceSets, BytesCompareUnsigned) {
    ExpectMatches({
        {R"([\x80-\xff])", 0, "a\x80", {{1, 2}}},
        {R"([\x80-\xff])", 0, "a\xff", {{1, 2}}},
        {R"([\x80-\xff])", 0, "a", {}},
        // Ranges across 0x7F/0x80 hold the bytes on both sides.
        {R"([ -\xff])", 0, "a\xff ", {{0, 1}}},
        {R"([a-\xff])", 0, "ab\xff", {{0, 1}}},
        {R"([a-\xff])", 0, "\x80", {{0, 1}}},
        {R"([\x00-\xff]+)", 0, "abc", {{0, 3}}},
        {R"([\x01-\x7f])", 0, "\x80", {}},
        {R"([\xff-a])", 0, "a\xff", {}},
        {"[^a]", 0, "a\xE9", {{1, 2}}},
    });
}

TEST(ConformanceSets, ClassEscapesAndDot) {
    ExpectMatches({
        {R"(\d)", 0, "a1", {{1, 2}}},
        {R"(\D)", 0, "1a", {{1, 2}}},
        {R"(\w)", 0, "!_", {{1, 2}}},
        {R"(\W)", 0, "a!", {{1, 2}}},
        {R"(\s)", 0, "a\tb", {{1, 2}}},
        {R"(\s)", 0, "a\rb", {{1, 2}}},
        {R"(\S)", 0, " a", {{1, 2}}},
        // \s holds space, tab, carriage return, line feed, form feed and vertical tab.
        {R"(\s)", 0, "a\f\v", {{1, 2}}},
        {R"(\s)", 0, "a\v", {{1, 2}}},
        {R"(\S)", 0, "\f\va", {{2, 3}}},
        // Bytes 0x80 to 0xFF are not word characters.
        {R"(\w)", 0, "\xE9", {}},
        {R"(\W)", 0, "\xE9", {{0, 1}}},
        {".", 0, "\n\r", {{1, 2}}},
        {".", DOT_ALL, "\n", {{0, 1}}},
        {".", 0, "\n", {}},
        {R"([\s])", 0, "a ", {{1, 2}}},
        {R"([^\d])", 0, "1a", {{1, 2}}},
    });
}

TEST(ConformanceSets, NamedClasses) {
    ExpectMatches({
        {"[:alpha:]", 0, "1k", {{1, 2}}},
        {"[:^alpha:]", 0, "k1", {{1, 2}}},
        {"[:alnum:]", 0, "-7", {{1, 2}}},
        {"[:ascii:]",
         0,
         "\x80"
         "a",
         {{1, 2}}},
        {"[:^ascii:]", 0, "a\x80", {{1, 2}}},
        {"[:cntrl:]", 0, "a\x01", {{1, 2}}},
        {"[:digit:]", 0, "a5", {{1, 2}}},
        {"[:graph:]", 0, " !", {{1, 2}}},
        {"[:lower:]", 0, "Ab", {{1, 2}}},
        {"[:print:]", 0, "\x01 ", {{1, 2}}},
        {"[:punct:]", 0, "a!", {{1, 2}}},
        {"[:space:]", 0, "a\f", {{1, 2}}},
        {"[:space:]", 0, "a\v", {{1, 2}}},
        {"[:upper:]", 0, "aB", {{1, 2}}},
        {"[:xdigit:]", 0, "gF", {{1, 2}}},
        {"[:blank:]", 0, "\n\t", {{1, 2}}},
        {"[:blank:]", 0, "a ", {{1, 2}}},
        {"[:blank:]", 0, "\n\r\f", {}},
        // Without a known name and its closing `:]` the brackets hold an ordinary set whose
        // members include the colon.
        {"[:alpha]", 0, "1:", {{1, 2}}},
        {"[:alpha]", 0, "xa", {{1, 2}}},
        {"[:Alpha:]", 0, "1A", {{1, 2}}},
        {"[:^Alpha:]", 0, "1^", {{1, 2}}},
        {"[:xdigits:]", 0, "F", {}},
        {"[:xdigits:]", 0, "Fs", {{1, 2}}},
        {"[:word:]", 0, "a", {}},
        {"[:word:]", 0, "aw", {{1, 2}}},
        {"[:alpha:", 0, "1q", {}},
        {"[:alpha:", 0, "1p", {{1, 2}}},
        // Named classes as members of a set.
        {"[[:digit:]x]", 0, "a7", {{1, 2}}},
        {"[[:digit:]x]", 0, "ax", {{1, 2}}},
        {"[[:digit:]x]y", 0, "7y", {{0, 2}}},
        {"[[:alpha:][:digit:]]", 0, "!q", {{1, 2}}},
        {"[[:alpha:][:digit:]]", 0, "!7", {{1, 2}}},
        {"[[:^alpha:]]", 0, "a1", {{1, 2}}},
    });
}

// Bytes 0x80 to 0xFF are classified as in the "C" locale: they belong to no named class, so
// every negated class holds them.
TEST(ConformanceSets, NamedClassesOnHighBytes) {
    ExpectMatches({
        {"[:alpha:]", 0, "\xE9", {}},
        {"[:alnum:]", 0, "\xC4", {}},
        {"[:print:]", 0, "\xA0", {}},
        {"[:graph:]", 0, "\xE9", {}},
        {"[:space:]", 0, "\x85\xA0", {}},
        {"[:punct:]", 0, "\xBF", {}},
        {"[:lower:]", 0, "\xE9", {}},
        {"[:upper:]", 0, "\xC9", {}},
        {"[:cntrl:]", 0, "\x85", {}},
        {"[:^alpha:]", 0, "\xE9", {{0, 1}}},
        {"[:^print:]", 0, "\xA0", {{0, 1}}},
        {"[[:alpha:]]", 0, "\xE9", {}},
    });
}

TEST(ConformanceSets, CaselessSets) {
    const int ci = CASELESS;
    ExpectMatches({
        {"[a-f]", ci, "D", {{0, 1}}},
        {"[A-F]", ci, "d", {{0, 1}}},
        // [X-c] gains x-z and A-C, and nothing else.
        {"[X-c]", ci, "y", {{0, 1}}},
        {"[X-c]", ci, "B", {{0, 1}}},
        {"[X-c]", ci, "w", {}},
        {"[X-c]", ci, "D", {}},
        {"[X-c]", 0, "y", {}},
        {"[Q]", ci, "q", {{0, 1}}},
        {"[k]", ci, "K", {{0, 1}}},
        {"[^a]", ci, "aA", {}},
        {"[^a]", ci, "aAb", {{2, 3}}},
        {"[^a-z]", ci, "Q1", {{1, 2}}},
        {"[^A-Z]", ci, "q1", {{1, 2}}},
        // Literal runs compare ignoring the case of a to z only.
        {"abc", ci, "xaBc", {{1, 4}}},
        {"abc", ci, "ABC", {{0, 3}}},
        {R"(a\[\])", ci, "A[]", {{0, 3}}},
        {R"(\xE9)", ci, "\xC9", {}},
        // Named classes keep their case even with the flag.
        {"[[:upper:]]", ci, "a", {}},
        {"[:upper:]", ci, "a", {}},
        {"[:lower:]", ci, "A", {}},
        // Bytes outside a to z and A to Z have no other case.
        {R"([\xE9])", ci, "\xC9", {}},
    });
}

}  // namespace
}  // namespace conformance
