/*
 * Drives the pattern lexer directly and checks its token stream. Lex renders each token reached
 * through StartLexer and Advance as a short code. The table cases compare that text for escapes,
 * quoted runs, sets, comments and free spacing. Further tests check token spans, the repeating end
 * token and token equality.
 */
#include <gtest/gtest.h>

#include <string>

#include "regex/compiler/pattern_compiler.h"
#include "regex/regex.h"

namespace {

/// The tokens of `pattern` up to the end token: "C" and the character for a control token, "L"
/// and the character for a literal one, bytes outside the printable range as \xNN; each token
/// followed by "@position+length" when `withSpans` is set.
std::string Lex(const std::string& pattern, int flags = 0, bool withSpans = false) {
    // An empty CRegex only hosts the compiler. StartLexer has the first token in curToken before
    // the loop reads it.
    CRegex regex;
    CPatternCompiler compiler(regex);
    compiler.StartLexer(CStrRef(pattern.data(), static_cast<int>(pattern.size())), flags);
    std::string out;
    // The guard caps the loop at 1000 tokens, so a lexer that never reaches the end token fails
    // the comparison instead of hanging.
    for (int guard = 0; guard < 1000 && !compiler.curToken.IsEnd(); ++guard) {
        const CPatternToken& token = compiler.curToken;
        out += token.isControl != 0 ? "C" : "L";
        unsigned char c = static_cast<unsigned char>(token.ch);
        // Only bytes 33 to 126 print as themselves; a blank falls below that range and shows as
        // \x20.
        if (c >= 33 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
        if (withSpans) {
            out += "@" + std::to_string(token.position) + "+" + std::to_string(token.length);
        }
        out += " ";
        compiler.Advance();
    }
    return out + "END";
}

struct LexCase {
    std::string pattern;
    int flags;
    const char* tokens;
};

// Lets gtest name a failing case by its pattern and flags.
void PrintTo(const LexCase& c, std::ostream* os) {
    *os << "\"" << c.pattern << "\" flags " << c.flags;
}

class LexerTest : public testing::TestWithParam<LexCase> {};

TEST_P(LexerTest, Tokens) {
    EXPECT_EQ(Lex(GetParam().pattern, GetParam().flags), GetParam().tokens);
}

// Hex escapes take at most two digits, so "\x414" is A then 4. A braced code point keeps its low
// byte: 0x263A gives ':' (0x3A). A back-reference lexes as a control backslash with its digits
// left as literal tokens.
INSTANTIATE_TEST_SUITE_P(
    Escapes, LexerTest,
    testing::Values(LexCase{"a\\", 0, "La L\\ END"}, LexCase{"\\x41", 0, "LA END"},
                    LexCase{"\\x4", 0, "L\\x04 END"}, LexCase{"\\xg", 0, "Lx Lg END"},
                    LexCase{"\\u00e9", 0, "L\\xE9 END"}, LexCase{"\\x{263A}b", 0, "L: Lb END"},
                    LexCase{"\\x{}", 0, "L\\x00 END"}, LexCase{"\\x{41", 0, "LA END"},
                    LexCase{"\\u{123456789}", 0, "Lx END"}, LexCase{"\\x414", 0, "LA L4 END"},
                    LexCase{"\\u00414", 0, "LA L4 END"}, LexCase{"\\uz", 0, "Lu Lz END"},
                    LexCase{"\\a\\e\\f\\n\\r\\t\\v", 0,
                            "L\\x07 L\\x1B L\\x0C L\\x0A L\\x0D L\\x09 L\\x0B END"},
                    LexCase{"\\.\\\\\\[\\]\\-\\^\\$\\c\\h", 0, "L. L\\ L[ L] L- L^ L$ Lc Lh END"},
                    LexCase{"\\A\\B\\D\\S\\W\\Z\\d\\g\\k\\s\\w\\z", 0,
                            "CA CB CD CS CW CZ Cd Cg Ck Cs Cw Cz END"},
                    LexCase{"\\b\\G", 0, "Cb CG END"}, LexCase{"[\\b\\G]", 0, "C[ L\\x08 C] END"},
                    LexCase{"\\1", 0, "C\\ L1 END"}, LexCase{"[\\1]", 0, "C[ C\\ L1 C] END"},
                    LexCase{std::string("a\\\0b", 4), 0, "La L\\x00 Lb END"},
                    LexCase{std::string("a\0b", 3), 0, "La L\\x00 Lb END"}));

// \U and \L fold case until \E, and \Q quotes until \E or the end. Inside a quoted run, even
// free-spacing blanks and # stay literal.
INSTANTIATE_TEST_SUITE_P(QuotedRuns, LexerTest,
                         testing::Values(LexCase{"\\Qa.b\\E.", 0, "La L. Lb C. END"},
                                         LexCase{"\\Ua-b\\E", 0, "LA L- LB END"},
                                         LexCase{"\\LAbC\\E", 0, "La Lb Lc END"},
                                         LexCase{"\\Q(a[\\E)", 0, "L( La L[ C) END"},
                                         LexCase{"\\Qa\\", 0, "La L\\ END"},
                                         LexCase{"a\\Eb", 0, "La Lb END"},
                                         LexCase{"\\Q a \\E", FREE_SPACING, "L\\x20 La L\\x20 END"},
                                         LexCase{"\\Q#x", FREE_SPACING, "L# Lx END"}));

// A ] right after [ closes the set, so "[]]" ends with a literal ]. Inside a set most operators
// become literals. A POSIX class marks only its opening [, the : and an optional ^ as control, and
// spells its name in literals.
INSTANTIATE_TEST_SUITE_P(
    Classes, LexerTest,
    testing::Values(
        LexCase{"[a-z]", 0, "C[ La C- Lz C] END"}, LexCase{"[]]", 0, "C[ C] L] END"},
        LexCase{"[[:^alpha:]]", 0, "C[ C[ C: C^ La Ll Lp Lh La L: C] C] END"},
        LexCase{"[a[b]", 0, "C[ La L[ Lb C] END"}, LexCase{"[(?#x)a]", 0, "C[ La C] END"},
        LexCase{"[$)*+.?{}|(]", 0, "C[ L$ L) L* L+ L. L? L{ L} L| L( C] END"},
        LexCase{"a-b:]^", 0, "La L- Lb L: L] C^ END"}, LexCase{"[^^]", 0, "C[ C^ L^ C] END"},
        LexCase{"[:x:]", 0, "C[ L: Lx L: C] END"},
        LexCase{"[:alpha:]", 0, "C[ C: La Ll Lp Lh La L: C] END"},
        LexCase{"[a[:b]", 0, "C[ La L[ L: Lb C] END"}, LexCase{"[a:^]", 0, "C[ La L: L^ C] END"}));

// An unterminated (?# comment swallows the rest of the pattern.
INSTANTIATE_TEST_SUITE_P(
    CommentsAndSpacing, LexerTest,
    testing::Values(LexCase{"a b # c\nd", FREE_SPACING, "La Lb Ld END"},
                    LexCase{"a b # c\nd", 0, "La L\\x20 Lb L\\x20 L# L\\x20 Lc L\\x0A Ld END"},
                    LexCase{"[ a ]", FREE_SPACING, "C[ La C] END"}, LexCase{"a(?#x", 0, "La END"},
                    LexCase{"a(?#x)b", 0, "La Lb END"},
                    LexCase{"a\t\v\f\r #x", FREE_SPACING, "La END"},
                    LexCase{"$)*+.?{}|(", 0, "C$ C) C* C+ C. C? C{ C} C| C( END"}));

// Position and length cover each token's source text: \x{263A} spans 8 characters from 0, and the
// backslash of \1 takes only 1.
TEST(LexerSpans, TokensCoverTheirCharacters) {
    EXPECT_EQ(Lex("\\x{263A}\\d(", 0, true), "L:@0+8 Cd@8+2 C(@10+1 END");
    EXPECT_EQ(Lex("\\1a", 0, true), "C\\@0+1 L1@1+1 La@2+1 END");
}

// After the last token, curToken and nextToken both stay the end token at position 1, however
// often Advance is called.
TEST(LexerEnd, RepeatsTheEndTokenForEver) {
    CRegex regex;
    CPatternCompiler compiler(regex);
    compiler.StartLexer(CStrRef("a"), 0);
    compiler.Advance();
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(compiler.curToken.IsEnd());
        EXPECT_TRUE(compiler.nextToken.IsEnd());
        EXPECT_EQ(compiler.curToken.position, 1);
        compiler.Advance();
    }
}

// Equality compares only the character and the control flag, so tokens taken from different places
// compare equal.
TEST(LexerTokens, EqualityIgnoresPositionAndLength) {
    CPatternToken a{'(', 1, 0, 1};
    CPatternToken b{'(', 1, 7, 3};
    CPatternToken literal{'(', 0, 0, 1};
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == literal);
}

}  // namespace
