/*
 * Compares the literal at pos in either direction and moves pos past it; MatchNext only undoes
 * that move, since a literal has one way.
 */
#include "regex/nodes/string_node.h"

#include "regex/nodes/match_context.h"
#include "regex/nodes/text_compare.h"

int CStringNode::Match(CMatchContext& ctx) const {
    const int length = literal.Count();
    if (ctx.pos < 0 || ctx.pos > ctx.textLength) {
        return 0;
    }
    if (!backward) {
        if (length > ctx.textLength - ctx.pos ||
            !EqualText(literal.data, ctx.text + ctx.pos, length, ignoreCase)) {
            return 0;
        }
        ctx.pos += length;
        return 1;
    }
    // Right to left, the literal ends at pos, so it starts length bytes earlier.
    if (ctx.pos < length ||
        !EqualText(literal.data, ctx.text + ctx.pos - length, length, ignoreCase)) {
        return 0;
    }
    ctx.pos -= length;
    return 1;
}

int CStringNode::MatchNext(CMatchContext& ctx) const {
    const int length = literal.Count();
    ctx.pos += backward ? length : -length;
    return 0;
}
