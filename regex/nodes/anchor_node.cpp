/*
 * Implements the position tests of `CAnchorNode`. `Holds` reads the bytes on both sides of the
 * position and decides one test kind. `Match` first rejects positions outside the text, then
 * applies negation.
 */
#include "regex/nodes/anchor_node.h"

#include "regex/nodes/match_context.h"

bool CAnchorNode::IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool CAnchorNode::Holds(int kind, const char* text, int textLength, int pos) {
    // Outside the text a side reads as 0: no word character and no line break.
    const char before = pos > 0 ? text[pos - 1] : '\0';
    const char at = pos < textLength ? text[pos] : '\0';
    switch (kind) {
        case TextStart:
            return pos == 0;
        case TextEnd:
            return pos == textLength;
        case TextEndBeforeFinalNewline:
            // The test holds at the text end, just before a final LF, or just before a final CR
            // LF; for "ab\r\n" (length 4) it holds at 4, 3 and 2.
            return pos == textLength ||
                   (textLength >= 1 && text[textLength - 1] == '\n' && pos == textLength - 1) ||
                   (textLength >= 2 && text[textLength - 2] == '\r' &&
                    text[textLength - 1] == '\n' && pos == textLength - 2);
        case LineStart:
            // For "a\r\nb", position 2 lies between CR and LF, so `at` is LF and the test fails;
            // position 3 follows the LF and holds.
            return pos == 0 || before == '\n' || (before == '\r' && at != '\n');
        case LineEnd:
            return pos == textLength || at == '\r' || (at == '\n' && before != '\r');
        case WordBoundary:
            // Outside the text a side reads as 0, no word character, so position 0 of "ab" is a
            // boundary and position 0 of " a" is not.
            return IsWordChar(before) != IsWordChar(at);
        default:
            return false;
    }
}

int CAnchorNode::Match(CMatchContext& ctx) const {
    // Out-of-range positions fail before negation, so even a negated anchor never matches there.
    if (ctx.pos < 0 || ctx.pos > ctx.textLength) {
        return 0;
    }
    bool holds = Holds(kind, ctx.text, ctx.textLength, ctx.pos);
    if (!positive) {
        holds = !holds;
    }
    return holds ? 1 : 0;
}

// An anchor has a single way of matching and pushes nothing, so there is nothing to undo.
int CAnchorNode::MatchNext(CMatchContext&) const {
    return 0;
}
