// How pattern characters read: escapes, hexadecimal escapes, quoted runs, comments, NUL bytes
// and free spacing. Every expectation is the first match a search reports.

#include "tests/regex/conformance/conformance_support.h"

namespace conformance {
namespace {

TEST(ConformanceLexer, EscapesStandForCharacters) {
    ExpectMatches({
        // A trailing backslash is a literal backslash.
        {R"(a\)", 0, "xa\\", {{1, 3}}},
        {R"(\x41)", 0, "zA", {{1, 2}}},
        {R"(\x4)", 0, "a\x04", {{1, 2}}},
        // \x without a hexadecimal digit is the letter x itself.
        {R"(\xg)", 0, "xg", {{0, 2}}},
        {R"(a\x)", 0, "ax", {{0, 2}}},
        // \x reads at most two digits, \u at most four.
        {R"(\x414)", 0, "A4", {{0, 2}}},
        {R"(\u00e9)", 0, "a\xE9", {{1, 2}}},
        {R"(\u41)", 0, "A", {{0, 1}}},
        {R"(\u004142)", 0, "A42", {{0, 3}}},
        // A four-digit value keeps its low eight bits.
        {R"(\u0141)", 0, "A", {{0, 1}}},
        {R"(\uq)", 0, "uq", {{0, 2}}},
        // Braced forms keep the low eight bits of the value.
        {R"(\x{263A})", 0, "a:", {{1, 2}}},
        {R"(\u{41})", 0, "A", {{0, 1}}},
        // An empty brace is the NUL byte.
        {R"(\x{}b)", 0, "a\0b"s, {{1, 3}}},
        // At most eight digits are read; the token still runs through the first brace.
        {R"(\x{123456789}y)", 0, "xy", {{0, 2}}},
        // Digits stop at the first other character; the token runs through the brace.
        {R"(\x{41zz}b)", 0, "Ab", {{0, 2}}},
        // An unclosed brace runs to the end of the pattern.
        {R"(a\x{41)", 0, "aA", {{0, 2}}},
        {R"(a\x{)", 0, "a\0"s, {{0, 2}}},
        {"\\a\\e\\f\\n\\r\\t\\v", 0, "\x07\x1b\x0c\n\r\t\x0b", {{0, 7}}},
        // Any other escaped character is that character.
        {R"(\c\h\.\\\[\]\-\^\$)", 0, "ch.\\[]-^$", {{0, 9}}},
        {R"(\(\)\|\*\+\?\{\})", 0, "()|*+?{}", {{0, 8}}},
    });
}

TEST(ConformanceLexer, NulBytesInPatternAreCharacters) {
    ExpectMatches({
        {"a\0b"s, 0, "xa\0b"s, {{1, 4}}},
        {"a\0b"s, 0, "ab", {}},
        // A backslash before a NUL byte is the NUL byte.
        {"\\\0"s, 0, "x\0"s, {{1, 2}}},
        {"a\0*"s, 0, "a\0\0"s, {{0, 3}}},
        // A NUL ends a group name like the end of the pattern; the body follows it.
        {"(?<a\0b>x)"s, 0, "b>x", {{0, 3}, {0, 3}}},
    });
}

TEST(ConformanceLexer, QuotedRuns) {
    ExpectMatches({
        {R"(\Qa.b\E.)", 0, "axbca.bc", {{4, 8}}},
        // A quoted run without \E runs to the end of the pattern.
        {R"(\Q(a|b)", 0, "x(a|b", {{1, 5}}},
        {R"(\Q(a|b)", 0, "a", {}},
        {R"(\Ua-b\E)", 0, "a-bA-B", {{3, 6}}},
        {R"(\LAbC\E)", 0, "AbCabc", {{3, 6}}},
        // Unterminated case-converting runs convert to the end of the pattern.
        {R"(x\Ua.b)", 0, "xa.bxA.B", {{4, 8}}},
        {R"(\LA*)", 0, "A*a*", {{2, 4}}},
        // Inside a quoted run a backslash is plain: only \E ends the run.
        {R"(\Uab\x41\E)", 0, "AB\\X41", {{0, 6}}},
        {R"(\Qa\b\E)", 0, "a\\b", {{0, 3}}},
        // Brackets are plain inside a quoted run, also within a set.
        {R"([\Q]\E])", 0, "a]", {{1, 2}}},
        // The last quoted character can carry a quantifier written after \E.
        {R"(\Qa\E*)", 0, "aaa", {{0, 3}}},
        {R"(\Q*\E)", 0, "a*", {{1, 2}}},
        // A stray \E is dropped.
        {R"(a\Eb)", 0, "ab", {{0, 2}}},
    });
}

TEST(ConformanceLexer, GroupComments) {
    ExpectMatches({
        {R"(a(?#x)b)", 0, "ab", {{0, 2}}},
        // An unterminated comment swallows the rest of the pattern.
        {R"(a(?#x)", 0, "ab", {{0, 1}}},
        // A comment ends at the first closing parenthesis.
        {R"(x(?#a(b)c)", 0, "xc", {{0, 2}}},
        // Comments are dropped inside a set too.
        {R"([(?#x)a])", 0, "(x)a", {{3, 4}}},
        // A comment yields nothing, so the quantifier after it applies to the character before.
        {R"(a(?#c)*)", 0, "aaa", {{0, 3}}},
    });
}

TEST(ConformanceLexer, FreeSpacing) {
    const int fs = FREE_SPACING;
    ExpectMatches({
        {"a b # c\nd", fs, "abd", {{0, 3}}},
        {"[ a ]", fs, " a", {{1, 2}}},
        {"a\t\v\fb", fs, "ab", {{0, 2}}},
        // A line comment also ends at a carriage return.
        {"a#x\rb", fs, "ab", {{0, 2}}},
        // The space is kept inside a quoted run.
        {R"(\Q a \E)", fs, "x a ", {{1, 4}}},
        // An escaped space or # is a character.
        {R"(a\ b)", fs, "a b", {{0, 3}}},
        {R"(a\#b)", fs, "a#b", {{0, 3}}},
        // # starts a comment inside a set as well.
        {"[a#]\n]", fs, "#a", {{1, 2}}},
        // A blank between an atom and its quantifier yields nothing.
        {"a {2}", fs, "aa", {{0, 2}}},
        // Blanks between ( and ? yield nothing either: this is a non-capturing group.
        {"( ?:a)b", fs, "ab", {{0, 2}}},
        // Without the flag blanks and # are characters.
        {"a b", 0, "ab", {}},
        {"a b", 0, "a b", {{0, 3}}},
        {"a#b", 0, "a#b", {{0, 3}}},
    });
    EXPECT_EQ(CRegex("( ?:a)b", fs).GroupCount(), 0);
}

TEST(ConformanceLexer, EscapesInsideSets) {
    ExpectMatches({
        // \G inside a set yields nothing.
        {R"([\Ga])", 0, "Ga", {{1, 2}}},
        // \b inside a set is the backspace.
        {R"([\b])", 0, "b\b", {{1, 2}}},
        // Other escape letters stand for themselves inside a set.
        {R"([\B\z\k\A])", 0, "xkzBA", {{1, 2}}},
        {R"([\]])", 0, "a]", {{1, 2}}},
        {R"([\x5d])", 0, "a]", {{1, 2}}},
        {R"([\\])", 0, "a\\", {{1, 2}}},
        // ^ is syntax only right after the opening bracket; : only right after a [.
        {"[a^]", 0, "x^", {{1, 2}}},
        {"[^^]", 0, "^a", {{1, 2}}},
        // \Q and \E yield no token, so the ^ still follows the [ and negates the set.
        {R"([\Q\E^a])", 0, "ab", {{1, 2}}},
        {"[a:]", 0, "x:", {{1, 2}}},
        {"[^:alpha:]", 0, "ab", {{1, 2}}},
        {"[)(]", 0, "x(", {{1, 2}}},
        // A comment between [ and : yields no token, so the : still follows the [.
        {"[(?#x):alpha:]", 0, "1q", {{1, 2}}},
        // A [ followed by : opens a named class inside a set, which the set's ] then closes.
        // `[:b]` names no class: the `[` and the `:` are members of the set.
        {"[a[:b]", 0, "[b:a", {{0, 1}}},
        {"[[:alpha:]]]", 0, "a]", {{0, 2}}},
    });
}

TEST(ConformanceLexer, SyntaxCharactersThatStartNothingAreLiteral) {
    ExpectMatches({
        {"a-b", 0, "a-b", {{0, 3}}},
        {"a]", 0, "a]", {{0, 2}}},
        {"a}", 0, "a}", {{0, 2}}},
        {"a:b", 0, "a:b", {{0, 3}}},
        {"a~", 0, "a~", {{0, 2}}},
        // Any byte is accepted as a literal, high bytes included.
        {"\xE9\xFF", 0, "a\xE9\xFF", {{1, 3}}},
    });
}

}  // namespace
}  // namespace conformance
