/*
 * Compares the group's latest captured span with the text at the current position, forward or
 * backward, and on success moves past it. `MatchNext` restores the position saved on
 * `backtrackStack`.
 */
#include "regex/nodes/backref_node.h"

#include <algorithm>

#include "regex/nodes/match_context.h"
#include "regex/nodes/text_compare.h"

int CBackrefNode::Match(CMatchContext& ctx) const {
    if (group < 0 || group >= ctx.captureIndex.Count()) {
        return 0;
    }
    const int found = ctx.FindCapture(group);
    if (found < 0 || ctx.pos < 0 || ctx.pos > ctx.textLength) {
        return 0;
    }
    const int* record = ctx.CaptureRecord(found);
    const int begin = record[kCaptureBegin];
    // Inside its own, still open group the reference covers the group's text so far.
    const int end = record[kCaptureEnd] < 0 ? ctx.pos : record[kCaptureEnd];
    // `begin` and `end` may come in either order, so the span is normalised: begin 5 and end 2
    // give start 2 and length 3.
    const int start = std::min(begin, end);
    const int length = std::max(begin, end) - start;
    int compareAt = 0;
    if (!backward) {
        if (length > ctx.textLength - ctx.pos) {
            return 0;
        }
        compareAt = ctx.pos;
    } else {
        // Backward, the compared text must end at `pos`: with `pos` 3 and length 3 it is
        // text[0..3).
        if (ctx.pos < length) {
            return 0;
        }
        compareAt = ctx.pos - length;
    }
    if (!EqualText(ctx.text + start, ctx.text + compareAt, length, ignoreCase)) {
        return 0;
    }
    ctx.backtrackStack.Push(ctx.pos);
    ctx.pos += backward ? -length : length;
    return 1;
}

int CBackrefNode::MatchNext(CMatchContext& ctx) const {
    ctx.backtrackStack.Pop(ctx.pos);
    return 0;
}
