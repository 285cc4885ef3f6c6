// Groups: everything that starts with `(`: capturing groups, look-around, atomic groups and
// inline flags here; named groups, calls and conditionals in named_constructs.cpp.

#include "regex/compiler/char_tests.h"
#include "regex/compiler/pattern_compiler.h"
#include "regex/nodes/nodes.h"
#include "regex/regex.h"

namespace {

/// Counts one open group for as long as it lives.
class CNestingLevel {
public:
    explicit CNestingLevel(int& depth) : depth(depth) { depth += 1; }
    CNestingLevel(const CNestingLevel&) = delete;
    CNestingLevel& operator=(const CNestingLevel&) = delete;
    ~CNestingLevel() { depth -= 1; }

private:
    int& depth;
};

}  // namespace

CSeqNode* CPatternCompiler::NewGroupSequence(int group, int f) {
    const int backward = (f & BACKWARD) != 0 ? 1 : 0;
    auto* seq = RegisterNode(new CSeqNode(backward));
    // Right to left the sequence runs from its last item, so the last mark must open the group.
    auto* first = RegisterNode(new CCaptureNode(group, backward != 0 ? 1 : 0));
    auto* second = RegisterNode(new CCaptureNode(group, backward != 0 ? 0 : 1));
    seq->items.Push(first);
    seq->items.Push(nullptr);  // the body, set by the caller
    seq->items.Push(second);
    return seq;
}

CNode* CPatternCompiler::BuildGroup(int& f) {
    if (groupDepth >= kMaxGroupNesting) {
        // Too deep to build: the `(` is the character itself (see kMaxGroupNesting).
        char open = curToken.ch;
        Advance();
        return NewStringNode(&open, 1, f);
    }
    CNestingLevel level(groupDepth);

    Advance();
    CNode* node = nullptr;
    if (!curToken.IsControl('?')) {
        const int number = ++regex.groupCount;
        CSeqNode* seq = NewGroupSequence(number, f);
        *seq->items.ItemPtr(1) = BuildAlternation(f);
        regex.groupTable.EnsureIndex(number, 0);
        *regex.groupTable.ItemPtr(number) = seq;
        // Past the `)`; an unclosed group is closed by the end of the pattern.
        Advance();
        return seq;
    }

    Advance();
    switch (curToken.ch) {
        case '=':
        case '!': {
            const int positive = curToken.ch == '=' ? 1 : 0;
            Advance();
            // A look-ahead body is always built forward.
            node = RegisterNode(new CAssertNode(BuildAlternation(f & ~BACKWARD), positive));
            break;
        }
        case '<':
            if (nextToken.ch == '=' || nextToken.ch == '!') {
                const int positive = nextToken.ch == '=' ? 1 : 0;
                Advance();
                Advance();
                // A look-behind body is always built right to left, so it may have any length.
                node = RegisterNode(new CAssertNode(BuildAlternation(f | BACKWARD), positive));
            } else {
                node = BuildNamedGroup(f);
            }
            break;
        case '\'':
        case 'P':
            node = BuildNamedGroup(f);
            break;
        case '>':
            Advance();
            node = RegisterNode(new CAtomicNode(BuildAlternation(f)));
            break;
        case '(':
            node = BuildConditional(f);
            break;
        case 'R':
            node = BuildRecursionCall();
            break;
        default:
            while (pattern_chars::IsSpace(curToken.ch)) {
                Advance();
            }
            if (pattern_chars::IsDigit(curToken.ch)) {
                node = BuildNumberedCall();
            } else {
                node = BuildInlineFlags(f);
            }
            break;
    }
    // Past the closing `)`, without checking it: at the end of the pattern this repeats the
    // end token.
    Advance();
    return node;
}

CNode* CPatternCompiler::BuildInlineFlags(int& f) {
    int changed = f;
    bool setMode = true;
    while (!curToken.IsEnd() && curToken.ch != ':' && curToken.ch != ')' &&
           !curToken.IsControl('(')) {
        int bit = 0;
        switch (curToken.ch) {
            case 'i':
            case 'I':
                bit = CASELESS;
                break;
            case 'm':
            case 'M':
                bit = LINE_ANCHORS;
                break;
            case 's':
            case 'S':
                bit = DOT_ALL;
                break;
            case 'g':
            case 'G':
                bit = SEARCH_ANCHOR;
                break;
            case '-':
                setMode = false;
                break;
            default:
                // Any other character counts for nothing (`x` included: free spacing is a compile
                // flag only).
                break;
        }
        changed = setMode ? (changed | bit) : (changed & ~bit);
        Advance();
    }
    if (curToken.ch == ':') {
        Advance();
        return BuildAlternation(changed);
    }
    if (curToken.IsControl('(')) {
        // `(?i(ab))` reads as `(?i:(ab))`.
        return BuildAlternation(changed);
    }
    // No body: the flags hold from here to the end of the enclosing alternation.
    f = changed;
    return GetStockNode(0);
}
