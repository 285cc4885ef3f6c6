/*
 * Records the entry position and stack heights and runs the sub-node once. `final_match::Commit`
 * then discards the sub-node's backtracking entries, and `MatchNext` undoes the whole match
 * through `final_match::Undo`.
 */
#include "regex/nodes/atomic_node.h"

#include "regex/nodes/final_match.h"
#include "regex/nodes/match_context.h"
#include "regex/nodes/node_steps.h"

int CAtomicNode::Match(CMatchContext& ctx) const {
    const int startPos = ctx.pos;
    const int backtrackHeight = ctx.backtrackStack.Count();
    const int captureHeight = ctx.captureStack.Count();
    const int matched = MatchStep(node, ctx);
    // The sub-node's first way of matching becomes final.
    return final_match::Commit(ctx, matched, startPos, backtrackHeight, captureHeight);
}

int CAtomicNode::MatchNext(CMatchContext& ctx) const {
    return final_match::Undo(ctx);
}
