// Back-references: \1 to \999, \k and \g with a number, or with a name in <> or ''.

#include "regex/compiler/char_tests.h"
#include "regex/compiler/parse_decimal.h"
#include "regex/compiler/pattern_compiler.h"
#include "regex/nodes/nodes.h"
#include "regex/regex.h"

CNode* CPatternCompiler::BuildBackref(int& f) {
    Advance();
    const int backward = (f & BACKWARD) != 0 ? 1 : 0;
    const int ignoreCase = (f & CASELESS) != 0 ? 1 : 0;
    if (curToken.ch == '<' || curToken.ch == '\'') {
        const char delimiter = curToken.ch == '<' ? '>' : '\'';
        auto* ref = RegisterNode(new CBackrefNode(-1, backward, ignoreCase));
        Advance();
        ReadName(delimiter, ref->name);
        int number = 0;
        if (ReadWholeNumber(ref->name, number)) {
            // `\k<2>` is `\2`.
            ref->group = number;
            ref->name.Release();
        } else {
            regex.namedBackrefs.Push(ref);
        }
        return ref;
    }
    // By number: at most three digits; none at all (\k, \g alone) refers to group 0. The
    // number is not compared with the groups that exist: a missing group never matches.
    // The digits are one uninterrupted run written right after the escape: a comment, a
    // skipped blank or a quoting switch between two digits ends the number.
    int number = 0;
    for (int digits = 0;
         digits < 3 && curToken.isControl == 0 && pattern_chars::IsDigit(curToken.ch) &&
         curToken.position == prevToken.position + prevToken.length;
         ++digits) {
        number = number * 10 + (curToken.ch - '0');
        Advance();
    }
    return RegisterNode(new CBackrefNode(number, backward, ignoreCase));
}
