// Anchors: `^`, `$` and the escapes \A \Z \z \b \B \G.

#include "regex/compiler/pattern_compiler.h"
#include "regex/nodes/nodes.h"
#include "regex/regex.h"

CNode* CPatternCompiler::BuildAnchor(int& f) {
    const char ch = curToken.ch;
    Advance();
    const bool lineAnchors = (f & LINE_ANCHORS) != 0;
    int kind = CAnchorNode::TextStart;
    int positive = 1;
    switch (ch) {
        case '^':
            kind = lineAnchors ? CAnchorNode::LineStart : CAnchorNode::TextStart;
            break;
        case '$':
            // Without line anchors `$` holds only at the very end of the text; \Z is the anchor
            // that also holds before a final line break.
            kind = lineAnchors ? CAnchorNode::LineEnd : CAnchorNode::TextEnd;
            break;
        case 'A':
            kind = CAnchorNode::TextStart;
            break;
        case 'Z':
            kind = CAnchorNode::TextEndBeforeFinalNewline;
            break;
        case 'z':
            kind = CAnchorNode::TextEnd;
            break;
        case 'b':
            kind = CAnchorNode::WordBoundary;
            break;
        case 'B':
            kind = CAnchorNode::WordBoundary;
            positive = 0;
            break;
        default:
            // \G: the search-start anchor with SEARCH_ANCHOR, otherwise nothing at all.
            if ((f & SEARCH_ANCHOR) != 0) {
                return RegisterNode(new CSearchStartNode());
            }
            return GetStockNode(0);
    }
    return RegisterNode(new CAnchorNode(kind, positive));
}
