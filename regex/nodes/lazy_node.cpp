#include "regex/nodes/lazy_node.h"

#include "regex/nodes/match_context.h"

int CLazyNode::Match(CMatchContext& ctx) const {
    if (bytePasses != 0) {
        if (CountBytePasses(ctx, repeatCount) < repeatCount || !TakeBytePasses(ctx, repeatCount)) {
            return 0;
        }
        ctx.backtrackStack.Push(0);
        return 1;
    }
    if (!MatchCount(ctx)) {
        return 0;
    }
    ctx.backtrackStack.Push(0);
    return 1;
}

int CLazyNode::MatchNext(CMatchContext& ctx) const {
    if (bytePasses != 0) {
        int optional = 0;
        ctx.backtrackStack.Pop(optional);
        // Take one more byte, and more while what follows could not start after them.
        while (optional < extra && CountBytePasses(ctx, 1) == 1 && TakeBytePasses(ctx, 1)) {
            ++optional;
            if (FollowerMayStart(ctx)) {
                ctx.backtrackStack.Push(optional);
                return 1;
            }
        }
        ctx.pos -= (repeatCount + optional) * passStep;
        return 0;
    }
    if (LazyStep(ctx, extra)) {
        return 1;
    }
    // Every optional pass is undone: try the next way of the mandatory passes.
    if (MatchCountNext(ctx)) {
        ctx.backtrackStack.Push(0);
        return 1;
    }
    return 0;
}
