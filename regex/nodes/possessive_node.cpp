#include "regex/nodes/possessive_node.h"

#include "regex/nodes/match_context.h"

int CPossessiveNode::Match(CMatchContext& ctx) const {
    const int startPos = ctx.pos;
    const int backtrackHeight = ctx.backtrackStack.Count();
    const int captureHeight = ctx.captureStack.Count();
    int matched = 0;
    if (MatchCount(ctx)) {
        GreedyTake(ctx, extra);
        matched = 1;
    }
    // Mandatory and optional passes become final.
    ctx.backtrackStack.SetCount(backtrackHeight);
    if (matched) {
        ctx.backtrackStack.Push(startPos);
        ctx.backtrackStack.Push(captureHeight);
    }
    return matched;
}

int CPossessiveNode::MatchNext(CMatchContext& ctx) const {
    int captureHeight = 0;
    int startPos = 0;
    ctx.backtrackStack.Pop(captureHeight);
    ctx.backtrackStack.Pop(startPos);
    ctx.captureStack.SetCount(captureHeight);
    ctx.pos = startPos;
    return 0;
}
