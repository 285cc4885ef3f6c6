#pragma once

#include "regex/nodes/match_context.h"

/// The shared bookkeeping of the nodes whose first way of matching is final (atomic groups
/// and possessive repetitions): what the inner match left for backtracking is dropped, and
/// backtracking into the node undoes it whole.
///
/// Leaves on `backtrackStack`: the position at entry, then the height of `captureStack` at
/// entry.
namespace final_match {

/// Drops what the inner match pushed above `backtrackHeight`; when `matched`, leaves the
/// entry state for `Undo`. Returns `matched`.
inline int Commit(CMatchContext& ctx, int matched, int startPos, int backtrackHeight,
                  int captureHeight) {
    ctx.backtrackStack.SetCount(backtrackHeight);
    if (matched) {
        ctx.backtrackStack.Push(startPos);
        ctx.backtrackStack.Push(captureHeight);
    }
    return matched;
}

/// Undoes a committed match: drops the captures made inside and returns to the entry
/// position. There is never another way, so it always returns 0.
inline int Undo(CMatchContext& ctx) {
    int captureHeight = 0;
    int startPos = 0;
    ctx.backtrackStack.Pop(captureHeight);
    ctx.backtrackStack.Pop(startPos);
    ctx.captureStack.SetCount(captureHeight);
    ctx.pos = startPos;
    return 0;
}

}  // namespace final_match
