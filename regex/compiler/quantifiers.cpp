// Quantifiers: an atom with its `*`, `+`, `?` or braces, and a lazy `?` or possessive `+`.

#include "regex/compiler/parse_decimal.h"
#include "regex/compiler/pattern_compiler.h"
#include "regex/nodes/nodes.h"
#include "regex/regex.h"

namespace {

/// The maximum of an unbounded quantifier.
constexpr int kUnbounded = 2147483647;

}  // namespace

CNode* CPatternCompiler::BuildRepeat(int& f) {
    CNode* atom = BuildAtom(f);
    if (curToken.isControl == 0) {
        return atom;
    }
    int minimum = 0;
    int maximum = 0;
    switch (curToken.ch) {
        case '*':
            minimum = 0;
            maximum = kUnbounded;
            Advance();
            break;
        case '+':
            minimum = 1;
            maximum = kUnbounded;
            Advance();
            break;
        case '?':
            minimum = 0;
            maximum = 1;
            Advance();
            break;
        case '{':
            ReadBraces(minimum, maximum);
            break;
        default:
            return atom;
    }
    if (maximum == 0) {
        // The atom is dropped; it stays registered until the regex is cleared. A lazy or
        // possessive mark belongs to the count and changes nothing here.
        if (curToken.IsControl('?') || curToken.IsControl('+')) {
            Advance();
        }
        return GetStockNode(0);
    }
    CNode* node = nullptr;
    if (minimum != maximum) {
        if (curToken.IsControl('?')) {
            Advance();
            node = new CLazyNode(atom, minimum, maximum);
        } else if (curToken.IsControl('+')) {
            Advance();
            node = new CPossessiveNode(atom, minimum, maximum);
        } else {
            node = new CGreedyNode(atom, minimum, maximum);
        }
    } else if (curToken.IsControl('+')) {
        // Possessive: the passes, once matched, are never reworked.
        Advance();
        node = new CPossessiveNode(atom, minimum, maximum);
    } else {
        // A lazy mark after an exact count changes nothing: there is no optional pass.
        if (curToken.IsControl('?')) {
            Advance();
        }
        node = new CRepeatNode(atom, minimum);
    }
    return RegisterNode(node);
}

void CPatternCompiler::ReadBraces(int& minimum, int& maximum) {
    Advance();
    CStrBuf content;
    while (!curToken.IsEnd() && !curToken.IsControl('}')) {
        content.AddChar(curToken.ch, 1);
        Advance();
    }
    Advance();

    const char* text = content.CStr();
    minimum = 0;
    if (ParseDecimal(text, minimum) == 0) {
        // No number: the braces count as {0}.
        maximum = 0;
        return;
    }
    maximum = minimum;
    if (*text == ',') {
        ++text;
        if (ParseDecimal(text, maximum) == 0) {
            maximum = kUnbounded;
        }
    }
    if (maximum < minimum) {
        maximum = minimum;
    }
}
