#include "regex/nodes/lazy_node.h"

#include "regex/nodes/match_context.h"

int CLazyNode::Match(CMatchContext& ctx) const {
    if (!MatchCount(ctx)) {
        return 0;
    }
    ctx.backtrackStack.Push(0);
    return 1;
}

int CLazyNode::MatchNext(CMatchContext& ctx) const {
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
