#include "regex/nodes/greedy_node.h"

#include "regex/nodes/match_context.h"

int CGreedyNode::Match(CMatchContext& ctx) const {
    if (bytePasses != 0) {
        const int taken = CountBytePasses(ctx, repeatCount + extra);
        if (taken < repeatCount || !TakeBytePasses(ctx, taken)) {
            return 0;
        }
        ctx.backtrackStack.Push(taken - repeatCount);
        return 1;
    }
    if (!MatchCount(ctx)) {
        return 0;
    }
    GreedyTake(ctx, extra);
    return 1;
}

int CGreedyNode::MatchNext(CMatchContext& ctx) const {
    if (bytePasses != 0) {
        int optional = 0;
        ctx.backtrackStack.Pop(optional);
        if (optional == 0 || keepsAll != 0) {
            ctx.pos -= (repeatCount + optional) * passStep;
            return 0;
        }
        // Give back the last byte, and more while what follows could not start after them.
        do {
            ctx.pos -= passStep;
            --optional;
        } while (optional > 0 && !FollowerMayStart(ctx));
        if (!FollowerMayStart(ctx)) {
            // Not even after the mandatory passes: no way is left.
            ctx.pos -= repeatCount * passStep;
            return 0;
        }
        ctx.backtrackStack.Push(optional);
        return 1;
    }
    if (GreedyGiveBack(ctx)) {
        return 1;
    }
    // Every optional pass is undone: try the next way of the mandatory passes.
    if (MatchCountNext(ctx)) {
        GreedyTake(ctx, extra);
        return 1;
    }
    return 0;
}
