// The top of the recursive descent: the whole compilation, alternations, sequences and atoms.

#include "regex/compiler/pattern_compiler.h"
#include "regex/nodes/nodes.h"
#include "regex/regex.h"

CPatternCompiler::CPatternCompiler(CRegex& target) : regex(target) {}

CNode* CPatternCompiler::CompilePattern(CStrRef patternText, int flags) {
    regex.groupCount = 0;
    namedGroupCounter = 0;
    groupTableCount = 0;
    groupDepth = 0;
    regex.groupTable.SetCount(0);
    regex.calls.SetCount(0);
    regex.namedGroups.SetCount(0);
    regex.namedBackrefs.SetCount(0);
    regex.namedConditions.SetCount(0);
    StartLexer(patternText, flags);
    // Parsing ends at the end of the pattern or at a `)` that closes no group; whatever
    // follows such a `)` is ignored.
    regex.root = BuildAlternation(flags);
    ResolveReferences();
    PlanSearch();
    PlanMemo();
    return regex.root;
}

CNode* CPatternCompiler::BuildAlternation(int f) {
    if (curToken.IsEnd()) {
        return GetStockNode(0);
    }
    // The local copy is shared by all alternatives, so inline flags hold to the end of the
    // alternation.
    int local = f;
    CNode* alternative = BuildSequence(local);
    if (!curToken.IsControl('|')) {
        return alternative;
    }
    auto* alt = RegisterNode(new CAltNode());
    for (;;) {
        alt->alternatives.Push(alternative);
        if (!curToken.IsControl('|')) {
            return alt;
        }
        Advance();
        alternative = BuildSequence(local);
    }
}

namespace {

/// True where a sequence ends: the end of the pattern, a `|` or a `)`.
bool EndsSequence(const CPatternToken& token) {
    return token.IsEnd() || token.IsControl('|') || token.IsControl(')');
}

}  // namespace

CNode* CPatternCompiler::BuildSequence(int& f) {
    if (EndsSequence(curToken)) {
        return GetStockNode(0);
    }
    CNode* item = BuildRepeat(f);
    if (EndsSequence(curToken)) {
        return item;
    }
    auto* seq = RegisterNode(new CSeqNode((f & BACKWARD) != 0 ? 1 : 0));
    for (;;) {
        seq->items.Push(item);
        if (EndsSequence(curToken)) {
            return seq;
        }
        item = BuildRepeat(f);
    }
}

namespace {

/// True for the control tokens that make a quantifier.
bool StartsQuantifier(const CPatternToken& token) {
    return token.isControl != 0 &&
           (token.ch == '{' || token.ch == '?' || token.ch == '*' || token.ch == '+');
}

}  // namespace

CNode* CPatternCompiler::BuildAtom(int& f) {
    CStrBuf run;
    bool stoppedBeforeQuantifier = false;
    while (!curToken.IsEnd()) {
        if (curToken.isControl == 0) {
            if (StartsQuantifier(nextToken)) {
                // The quantifier applies to this character alone.
                stoppedBeforeQuantifier = true;
                break;
            }
            run.AddChar(curToken.ch, 1);
            Advance();
            continue;
        }
        if (curToken.ch == ')' || curToken.ch == '|' || run.Count() > 0) {
            break;
        }
        switch (curToken.ch) {
            case '(':
                return BuildGroup(f);
            case '[':
            case '.':
            case 'w':
            case 'W':
            case 's':
            case 'S':
            case 'd':
            case 'D':
                return BuildCharClass(f);
            case '^':
            case '$':
            case 'A':
            case 'Z':
            case 'z':
            case 'b':
            case 'B':
            case 'G':
                return BuildAnchor(f);
            case '\\':
            case 'k':
            case 'g':
                return BuildBackref(f);
            default:
                // A control character that starts no construct (a quantifier with nothing before
                // it, `}`, `-`, `:` ...) is the character itself.
                run.AddChar(curToken.ch, 1);
                Advance();
                break;
        }
    }
    if (stoppedBeforeQuantifier && run.Count() == 0) {
        run.AddChar(curToken.ch, 1);
        Advance();
    }
    if (run.Count() == 0) {
        return GetStockNode(0);
    }
    return NewStringNode(run.CStr(), run.Count(), f);
}
