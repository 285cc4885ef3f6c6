#pragma once

#include "regex/nodes/node.h"

/// Tests the position against the text's start, end, line breaks or word boundaries. It looks
/// at the characters on both sides of `pos` whatever the matching direction; outside the text
/// a side reads as 0, which is no word character and no line break. CR LF counts as one line
/// break, so no line start or line end lies between its CR and LF. Consumes nothing and pushes
/// nothing.
class CAnchorNode : public CNode {
public:
    /// The position tests.
    enum Kind : int {
        /// `pos` is 0.
        TextStart = 0,
        /// `pos` is `textLength`.
        TextEnd = 1,
        /// `pos` is `textLength`, or just before a final LF, or just before a final CR LF.
        TextEndBeforeFinalNewline = 2,
        /// `pos` is 0, or follows LF, or follows a CR that is not followed by LF.
        LineStart = 3,
        /// `pos` is `textLength`, or precedes CR, or precedes an LF that does not follow CR.
        LineEnd = 4,
        /// Exactly one of the characters before and at `pos` is a word character.
        WordBoundary = 5,
    };

    /// One of `Kind`.
    int kind = TextStart;
    /// 0: the test is negated.
    int positive = 1;

    CAnchorNode(int kind, int positive)
        : CNode(NodeKind::kAnchor), kind(kind), positive(positive) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;

    /// Whether the test of `kind` holds at `pos` of the text, before negation.
    static bool Holds(int kind, const char* text, int textLength, int pos);
    /// A to Z, a to z, 0 to 9 and the underscore; no other byte.
    static bool IsWordChar(char c);
};
