/*
 * Matches a possessive repetition and, on backtracking, undoes it whole rather than offering fewer
 * passes. One-byte passes are counted and taken directly; other passes go through the greedy
 * helpers and are then committed.
 */
#include "regex/nodes/possessive_node.h"

#include "regex/nodes/final_match.h"
#include "regex/nodes/match_context.h"

int CPossessiveNode::Match(CMatchContext& ctx) const {
    if (bytePasses != 0) {
        // Counts as many bytes as the maximum allows; fewer than the minimum fails.
        const int taken = CountBytePasses(ctx, repeatCount + extra);
        if (taken < repeatCount || !TakeBytePasses(ctx, taken)) {
            return 0;
        }
        ctx.backtrackStack.Push(taken);
        return 1;
    }
    const int startPos = ctx.pos;
    const int backtrackHeight = ctx.backtrackStack.Count();
    const int captureHeight = ctx.captureStack.Count();
    int matched = 0;
    if (MatchCount(ctx)) {
        GreedyTake(ctx, extra);
        matched = 1;
    }
    // Mandatory and optional passes become final.
    return final_match::Commit(ctx, matched, startPos, backtrackHeight, captureHeight);
}

int CPossessiveNode::MatchNext(CMatchContext& ctx) const {
    if (bytePasses != 0) {
        int taken = 0;
        ctx.backtrackStack.Pop(taken);
        // Moves back over the whole run; no shorter run is offered.
        ctx.pos -= taken * passStep;
        return 0;
    }
    return final_match::Undo(ctx);
}
