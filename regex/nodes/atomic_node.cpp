#include "regex/nodes/atomic_node.h"

#include "regex/nodes/match_context.h"

int CAtomicNode::Match(CMatchContext& ctx) const {
    const int startPos = ctx.pos;
    const int backtrackHeight = ctx.backtrackStack.Count();
    const int captureHeight = ctx.captureStack.Count();
    const int matched = node->Match(ctx);
    // The sub-node's first way of matching becomes final.
    ctx.backtrackStack.SetCount(backtrackHeight);
    if (!matched) {
        return 0;
    }
    ctx.backtrackStack.Push(startPos);
    ctx.backtrackStack.Push(captureHeight);
    return 1;
}

int CAtomicNode::MatchNext(CMatchContext& ctx) const {
    int captureHeight = 0;
    int startPos = 0;
    ctx.backtrackStack.Pop(captureHeight);
    ctx.backtrackStack.Pop(startPos);
    ctx.captureStack.SetCount(captureHeight);
    ctx.pos = startPos;
    return 0;
}
