#include "regex/nodes/greedy_node.h"

#include "regex/nodes/match_context.h"

int CGreedyNode::Match(CMatchContext& ctx) const {
    if (!MatchCount(ctx)) {
        return 0;
    }
    GreedyTake(ctx, extra);
    return 1;
}

int CGreedyNode::MatchNext(CMatchContext& ctx) const {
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
