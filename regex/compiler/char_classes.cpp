// Character classes: the dot, the class escapes, named classes and bracketed sets.

#include "regex/compiler/pattern_compiler.h"
#include "regex/compiler/set_case_folding.h"
#include "regex/nodes/nodes.h"
#include "regex/regex.h"

namespace {

/// Offset from a forward stock class to the same class built right to left.
constexpr int kBackwardStockOffset = 8;

/// Stock type of the class escape with letter `letter` (`w` `W` `s` `S` `d` `D`), forward.
int ClassEscapeStockType(char letter) {
    switch (letter) {
        case 'w':
            return 3;
        case 'W':
            return 4;
        case 's':
            return 5;
        case 'S':
            return 6;
        case 'd':
            return 7;
        default:
            return 8;
    }
}

/// True for the control tokens of the class escapes.
bool IsClassEscape(const CPatternToken& token) {
    if (token.isControl == 0) {
        return false;
    }
    switch (token.ch) {
        case 'w':
        case 'W':
        case 's':
        case 'S':
        case 'd':
        case 'D':
            return true;
        default:
            return false;
    }
}

}  // namespace

CNode* CPatternCompiler::BuildCharClass(int& f) {
    const char ch = curToken.ch;
    Advance();
    const int backwardOffset = (f & BACKWARD) != 0 ? kBackwardStockOffset : 0;
    if (ch == '.') {
        return GetStockNode(((f & DOT_ALL) != 0 ? 1 : 2) + backwardOffset);
    }
    if (ch != '[') {
        return GetStockNode(ClassEscapeStockType(ch) + backwardOffset);
    }
    if (curToken.IsControl(':')) {
        return BuildNamedClass(f);
    }
    return BuildBracketedSet(f);
}

CNode* CPatternCompiler::BuildNamedClass(int& f) {
    // The text between `[` and `]`: `:name:` or `:^name:`.
    CStrBuf text;
    do {
        text.AddChar(curToken.ch, 1);
        Advance();
    } while (curToken.ch != '\0' && !curToken.IsControl(']'));
    Advance();
    return RegisterNode(new CPosixNode(text.CStr(), text.Count(), (f & BACKWARD) != 0 ? 1 : 0));
}

CNode* CPatternCompiler::BuildBracketedSet(int& f) {
    int positive = 1;
    if (curToken.IsControl('^')) {
        Advance();
        positive = 0;
    }
    auto* set = RegisterNode(new CCharSetNode((f & BACKWARD) != 0 ? 1 : 0, positive));
    while (!curToken.IsEnd() && !curToken.IsControl(']')) {
        if (IsClassEscape(curToken) || (curToken.IsControl('[') && nextToken.IsControl(':'))) {
            set->classes.Push(BuildCharClass(f));
            continue;
        }
        // Every other token, control or literal, stands for its character.
        const char c = curToken.ch;
        if (nextToken.IsControl('-') && afterNextToken.isControl == 0) {
            // A range needs a literal character on both sides; it is kept as written.
            set->ranges.AddChar(c, 1);
            set->ranges.AddChar(afterNextToken.ch, 1);
            Advance();
            Advance();
            Advance();
        } else {
            set->chars.AddChar(c, 1);
            Advance();
        }
    }
    // Past the `]`; an unclosed set ends at the end of the pattern.
    Advance();
    if ((f & CASELESS) != 0) {
        AddOtherCase(*set);
    }
    return set;
}
