// Named groups, recursion and subroutine calls, and conditionals. Their names and numbers are
// bound to groups by the resolution pass once the whole pattern is read.

#include "regex/compiler/char_tests.h"
#include "regex/compiler/parse_decimal.h"
#include "regex/compiler/pattern_compiler.h"
#include "regex/nodes/nodes.h"
#include "regex/regex.h"

namespace {

/// Provisional group of a call given by name, until the resolution pass looks the name up.
constexpr int kCallByName = -3;

}  // namespace

void CPatternCompiler::ReadName(char delimiter, CStrBuf& name) {
    // A name left open runs to the end of the pattern.
    while (curToken.ch != delimiter && curToken.ch != '\0') {
        name.AddChar(curToken.ch, 1);
        Advance();
    }
    Advance();
}

void CPatternCompiler::CollectToClose(CStrBuf& text) {
    while (curToken.ch != ')' && curToken.ch != '\0') {
        text.AddChar(curToken.ch, 1);
        Advance();
    }
}

CNode* CPatternCompiler::BuildNamedGroup(int& f) {
    if (curToken.ch == 'P') {
        Advance();
    }
    // `'` closes with `'`; `<` and anything else (as in `(?P=name)`) close with `>`.
    const char delimiter = curToken.ch == '\'' ? '\'' : '>';
    Advance();
    const int index = namedGroupCounter++;
    CSeqNode* seq = NewGroupSequence(-1, f);
    auto* first = static_cast<CCaptureNode*>(*seq->items.ItemPtr(0));
    auto* second = static_cast<CCaptureNode*>(*seq->items.ItemPtr(2));
    ReadName(delimiter, first->name);
    int number = 0;
    if (ReadWholeNumber(first->name, number)) {
        // `(?<3>...)` is group 3.
        first->group = number;
        second->group = number;
        first->name.Release();
    }
    *seq->items.ItemPtr(1) = BuildAlternation(f);
    regex.namedGroups.EnsureIndex(index, 0);
    *regex.namedGroups.ItemPtr(index) = seq;
    return seq;
}

CNode* CPatternCompiler::BuildRecursionCall() {
    Advance();
    while (pattern_chars::IsSpace(curToken.ch)) {
        Advance();
    }
    if (curToken.ch != '<' && curToken.ch != '\'') {
        // `(?R)` calls the whole pattern, `(?R2)` group 2.
        return BuildNumberedCall();
    }
    const char delimiter = curToken.ch == '<' ? '>' : '\'';
    auto* call = RegisterNode(new CCallNode(kCallByName));
    Advance();
    ReadName(delimiter, call->name);
    int number = 0;
    if (ReadWholeNumber(call->name, number)) {
        call->group = number;
        call->name.Release();
    }
    regex.calls.Push(call);
    return call;
}

CNode* CPatternCompiler::BuildNumberedCall() {
    CStrBuf text;
    CollectToClose(text);
    const char* digits = text.CStr();
    int number = 0;
    ParseDecimal(digits, number);
    auto* call = RegisterNode(new CCallNode(number));
    regex.calls.Push(call);
    return call;
}

CNode* CPatternCompiler::BuildConditional(int& f) {
    auto* cond = RegisterNode(new CCondNode());
    if (nextToken.IsControl('?')) {
        // The condition is a group of its own, normally a look-around.
        cond->condition = BuildGroup(f);
    } else {
        Advance();
        const int count = pattern.Count();
        int start = curToken.position;
        // The condition text is compiled as a look-ahead; it also names the group tested.
        cond->condition = RegisterNode(new CAssertNode(BuildAlternation(f), 1));
        int end = curToken.position;
        start = start < count ? start : count;
        end = end < count ? end : count;
        if (end > start) {
            cond->name.Append(pattern.data + start, end - start, 1);
        }
        int number = 0;
        if (ReadWholeNumber(cond->name, number)) {
            cond->group = number;
            cond->condition = nullptr;
        } else {
            regex.namedConditions.Push(cond);
        }
        Advance();
    }
    int branchFlags = f;
    cond->yes = BuildSequence(branchFlags);
    if (curToken.ch == '|') {
        Advance();
        cond->no = BuildAlternation(f);
    }
    return cond;
}
