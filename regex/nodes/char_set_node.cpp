/*
 * Tests one byte against the set and moves one step in the set's direction. `Contains` checks
 * ranges, then single characters, then member sets at the same position. `Match` uses the filled
 * byte table instead when `hasMatchedBytes` is set, and `MatchNext` steps back.
 */
#include "regex/nodes/char_set_node.h"

#include "regex/nodes/match_context.h"

bool CCharSetNode::Contains(CMatchContext& ctx, unsigned char c) const {
    // Bytes compare by their unsigned values, so ranges may cross 0x7F/0x80.
    const int rangeChars = ranges.Count();
    // Ranges are read as pairs at i and i + 1, and the bound keeps both reads inside the buffer.
    for (int i = 0; i + 1 < rangeChars; i += 2) {
        const auto low = static_cast<unsigned char>(ranges.data[i]);
        const auto high = static_cast<unsigned char>(ranges.data[i + 1]);
        if (low <= c && c <= high) {
            return true;
        }
    }
    const int charCount = chars.Count();
    for (int i = 0; i < charCount; ++i) {
        if (static_cast<unsigned char>(chars.data[i]) == c) {
            return true;
        }
    }
    const int classCount = classes.Count();
    for (int i = 0; i < classCount; ++i) {
        const int before = ctx.pos;
        // The member set is matched at the same position and may move it.
        if (classes.data[i]->Match(ctx)) {
            // Members push nothing; undo the member's move, the set moves by itself.
            ctx.pos = before;
            return true;
        }
    }
    return false;
}

int CCharSetNode::Match(CMatchContext& ctx) const {
    const int at = backward ? ctx.pos - 1 : ctx.pos;
    // Forward examines text[pos], backward text[pos - 1]. With no character there, such as
    // backward at 0 or forward at `textLength`, even a negated set fails.
    if (at < 0 || at >= ctx.textLength) {
        return 0;
    }
    // `matchedBytes` already has negation applied, so this path skips the `positive` check.
    if (hasMatchedBytes != 0) {
        if (!matchedBytes.Contains(ctx.text[at])) {
            return 0;
        }
        ctx.pos += backward ? -1 : 1;
        return 1;
    }
    bool inSet = Contains(ctx, static_cast<unsigned char>(ctx.text[at]));
    if (!positive) {
        inSet = !inSet;
    }
    if (!inSet) {
        return 0;
    }
    ctx.pos += backward ? -1 : 1;
    return 1;
}

int CCharSetNode::MatchNext(CMatchContext& ctx) const {
    // `Match` pushed nothing, so the one-byte move is just reversed, and there is no other way.
    ctx.pos += backward ? 1 : -1;
    return 0;
}
