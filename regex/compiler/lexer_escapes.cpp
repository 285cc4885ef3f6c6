// Escapes: a backslash and what follows it become a control token (class escapes, anchors,
// back-reference starts), a literal character, or nothing (the quoting switches).

#include "regex/compiler/char_tests.h"
#include "regex/compiler/pattern_compiler.h"

int CPatternCompiler::LexEscape() {
    const bool inClass = classDepth > 0;
    if (lexPos + 1 >= pattern.Count()) {
        // A trailing backslash is the character itself.
        return EmitToken('\\', 0, 1);
    }
    char c = PatternAt(lexPos + 1);
    if (pattern_chars::IsDigit(c)) {
        // The digits lex as ordinary characters; the parser reads them as a group number.
        return EmitToken('\\', 1, 1);
    }
    switch (c) {
        case 'A':
        case 'B':
        case 'D':
        case 'S':
        case 'W':
        case 'Z':
        case 'd':
        case 'g':
        case 'k':
        case 's':
        case 'w':
        case 'z':
            return EmitToken(c, 1, 2);
        case 'b':
            // Inside a set \b is the backspace.
            return inClass ? EmitToken('\b', 0, 2) : EmitToken('b', 1, 2);
        case 'G':
            if (inClass) {
                lexPos += 2;
                return 0;
            }
            return EmitToken('G', 1, 2);
        case 'Q':
            literalMode = 1;
            lexPos += 2;
            return 0;
        case 'L':
            literalMode = 1;
            literalCase = pattern_chars::ToLower;
            lexPos += 2;
            return 0;
        case 'U':
            literalMode = 1;
            literalCase = pattern_chars::ToUpper;
            lexPos += 2;
            return 0;
        case 'E':
            // Ends a quoted run; a stray one is simply dropped.
            literalMode = 0;
            literalCase = nullptr;
            lexPos += 2;
            return 0;
        case 'a':
            return EmitToken('\a', 0, 2);
        case 'e':
            return EmitToken('\x1b', 0, 2);
        case 'f':
            return EmitToken('\f', 0, 2);
        case 'n':
            return EmitToken('\n', 0, 2);
        case 'r':
            return EmitToken('\r', 0, 2);
        case 't':
            return EmitToken('\t', 0, 2);
        case 'v':
            return EmitToken('\v', 0, 2);
        case 'x':
            return LexHexEscape(2);
        case 'u':
            return LexHexEscape(4);
        default:
            // Any other character, the NUL byte included, stands for itself.
            return EmitToken(c, 0, 2);
    }
}

int CPatternCompiler::LexHexEscape(int maxDigits) {
    const int count = pattern.Count();
    unsigned value = 0;
    if (PatternAt(lexPos + 2) == '{' && lexPos + 2 < count) {
        // Braced form: up to 8 digits right after the brace; the token runs through the first
        // `}` after the brace, or to the end of the pattern.
        int at = lexPos + 3;
        for (int digits = 0; digits < 8 && at < count; ++digits, ++at) {
            int digit = pattern_chars::HexValue(PatternAt(at));
            if (digit < 0) {
                break;
            }
            value = value * 16 + static_cast<unsigned>(digit);
        }
        int end = lexPos + 3;
        while (end < count && PatternAt(end) != '}') {
            end += 1;
        }
        end = end < count ? end + 1 : count;
        return EmitToken(static_cast<char>(value & 0xFF), 0, end - lexPos);
    }
    int digits = 0;
    while (digits < maxDigits && lexPos + 2 + digits < count) {
        int digit = pattern_chars::HexValue(PatternAt(lexPos + 2 + digits));
        if (digit < 0) {
            break;
        }
        value = value * 16 + static_cast<unsigned>(digit);
        digits += 1;
    }
    if (digits == 0) {
        // No digit: the letter itself.
        return EmitToken(PatternAt(lexPos + 1), 0, 2);
    }
    return EmitToken(static_cast<char>(value & 0xFF), 0, 2 + digits);
}
