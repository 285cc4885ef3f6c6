#pragma once

#include "regex/nodes/match_context.h"
#include "regex/nodes/node.h"

// Calls from a node into its sub-nodes, each counted as one step of the work budget
// (`CWorkLimits`). Every call into another node's `Match` or `MatchNext` goes through these,
// so that no backtracking can go on without spending steps.

/// `node->Match(ctx)` as one step; once the budget is spent it fails without calling the node,
/// which leaves the context unchanged as a failed `Match` must.
inline int MatchStep(const CNode* node, CMatchContext& ctx) {
    return ctx.TakeStep() ? node->Match(ctx) : 0;
}

/// `node->MatchNext(ctx)` as one step. Undoing must always happen, so the node is called even
/// when the budget is spent; every other way it could find then goes through `MatchStep` and
/// fails, so the attempt unwinds in as many calls as it has entries on its stacks.
inline int MatchNextStep(const CNode* node, CMatchContext& ctx) {
    ctx.TakeStep();
    return node->MatchNext(ctx);
}
