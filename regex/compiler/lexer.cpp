// The lexer: turns the pattern into control tokens (syntax) and literal tokens (characters to
// match), one token at a time, into a window of four tokens.

#include "regex/compiler/char_tests.h"
#include "regex/compiler/pattern_compiler.h"
#include "regex/nodes/posix_node.h"
#include "regex/regex.h"

void CPatternCompiler::StartLexer(CStrRef patternText, int compileFlags) {
    pattern = patternText;
    regex.flags = compileFlags;
    lexPos = 0;
    classDepth = 0;
    literalMode = 0;
    literalCase = nullptr;
    prevToken = curToken = nextToken = afterNextToken = CPatternToken();
    Advance();
    Advance();
    Advance();
}

void CPatternCompiler::Advance() {
    prevToken = curToken;
    curToken = nextToken;
    nextToken = afterNextToken;
    while (LexToken() == 0) {
    }
}

int CPatternCompiler::EmitToken(char ch, int isControl, int length) {
    afterNextToken.ch = ch;
    afterNextToken.isControl = isControl;
    afterNextToken.position = lexPos;
    afterNextToken.length = length;
    lexPos += length;
    return 1;
}

int CPatternCompiler::LexToken() {
    if (lexPos >= pattern.Count()) {
        // The end token; lexPos stays, so the lexer yields end tokens for ever.
        return EmitToken('\0', 1, 0);
    }
    char c = PatternAt(lexPos);
    if (literalMode != 0) {
        if (c == '\\' && PatternAt(lexPos + 1) == 'E') {
            literalMode = 0;
            literalCase = nullptr;
            lexPos += 2;
            return 0;
        }
        return EmitToken(literalCase != nullptr ? literalCase(c) : c, 0, 1);
    }

    const bool inClass = classDepth > 0;
    const bool freeSpacing = (regex.flags & FREE_SPACING) != 0;
    // The two tokens produced last: nextToken is the previous one, curToken the one before.
    const bool afterOpenBracket = nextToken.IsControl('[');
    switch (c) {
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
        case ' ':
            if (freeSpacing) {
                lexPos += 1;
                return 0;
            }
            return EmitToken(c, 0, 1);
        case '#':
            if (freeSpacing) {
                return SkipLineComment();
            }
            return EmitToken(c, 0, 1);
        case '$':
        case ')':
        case '*':
        case '+':
        case '.':
        case '?':
        case '{':
        case '}':
        case '|':
            return EmitToken(c, inClass ? 0 : 1, 1);
        case '(':
            if (PatternAt(lexPos + 1) == '?' && PatternAt(lexPos + 2) == '#') {
                return SkipGroupComment();
            }
            return EmitToken(c, inClass ? 0 : 1, 1);
        case '-':
            return EmitToken(c, inClass ? 1 : 0, 1);
        case ':':
            // Syntax only right after the `[` of a complete named class; elsewhere, `[:]` and
            // `[:.]` among them, the colon is a member of an ordinary set.
            return EmitToken(c, afterOpenBracket && NamedClassAt(lexPos) ? 1 : 0, 1);
        case '[':
            if (!inClass || (PatternAt(lexPos + 1) == ':' && NamedClassAt(lexPos + 1))) {
                classDepth += 1;
                return EmitToken(c, 1, 1);
            }
            return EmitToken(c, 0, 1);
        case ']':
            if (inClass) {
                classDepth -= 1;
                return EmitToken(c, 1, 1);
            }
            return EmitToken(c, 0, 1);
        case '^':
            if (!inClass || afterOpenBracket ||
                (nextToken.IsControl(':') && curToken.IsControl('['))) {
                return EmitToken(c, 1, 1);
            }
            return EmitToken(c, 0, 1);
        case '\\':
            return LexEscape();
        default:
            // Every other byte, the NUL byte inside the pattern and bytes from 128 up included.
            return EmitToken(c, 0, 1);
    }
}

bool CPatternCompiler::NamedClassAt(int at) const {
    // `:` then an optional `^`, one of the known names and `:]`, written out without escapes.
    if (PatternAt(at) != ':') {
        return false;
    }
    int nameStart = at + 1;
    if (nameStart < pattern.Count() && PatternAt(nameStart) == '^') {
        nameStart += 1;
    }
    for (const CPosixNode::ClassEntry& entry : CPosixNode::kClassTable) {
        // The entry's name ends with its closing colon; the bracket must follow it.
        const int end = nameStart + entry.length;
        if (end >= pattern.Count() || PatternAt(end) != ']') {
            continue;
        }
        bool same = true;
        for (int i = 0; i < entry.length && same; ++i) {
            same = PatternAt(nameStart + i) == entry.name[i];
        }
        if (same) {
            return true;
        }
    }
    return false;
}

int CPatternCompiler::SkipGroupComment() {
    int end = lexPos + 3;
    while (end < pattern.Count() && PatternAt(end) != ')') {
        end += 1;
    }
    // Past the `)`, or at the end of the pattern when the comment is not closed.
    lexPos = end < pattern.Count() ? end + 1 : pattern.Count();
    return 0;
}

int CPatternCompiler::SkipLineComment() {
    int end = lexPos + 1;
    while (end < pattern.Count() && PatternAt(end) != '\n' && PatternAt(end) != '\r') {
        end += 1;
    }
    // The line break itself is white space and is skipped next.
    lexPos = end;
    return 0;
}
