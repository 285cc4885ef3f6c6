/*
 * Evaluates the condition once, matches the chosen branch, and pushes the entry capture height and
 * the outcome above the branch's entries. `MatchNext` pops them to retry the same branch only.
 * When that branch is exhausted it drops the captures made since entry.
 */
#include "regex/nodes/cond_node.h"

#include "regex/nodes/match_context.h"
#include "regex/nodes/node_steps.h"

int CCondNode::Match(CMatchContext& ctx) const {
    const int startPos = ctx.pos;
    const int backtrackHeight = ctx.backtrackStack.Count();
    const int captureHeight = ctx.captureStack.Count();
    int holds = 1;
    if (group >= 0) {
        // A group condition holds when the group has any record, even one still open.
        holds = group < ctx.captureIndex.Count() && ctx.FindCapture(group) >= 0 ? 1 : 0;
    } else if (condition != nullptr) {
        holds = MatchStep(condition, ctx) ? 1 : 0;
        // The condition is never backtracked into; the captures it made stay.
        ctx.backtrackStack.SetCount(backtrackHeight);
        ctx.pos = startPos;
    }
    const CNode* branch = holds ? yes : no;
    // A null branch matches the empty string once and pushes nothing of its own.
    if (branch != nullptr && !MatchStep(branch, ctx)) {
        ctx.captureStack.SetCount(captureHeight);
        return 0;
    }
    // Order matters: `MatchNext` pops `holds` first, then `captureHeight`.
    ctx.backtrackStack.Push(captureHeight);
    ctx.backtrackStack.Push(holds);
    return 1;
}

int CCondNode::MatchNext(CMatchContext& ctx) const {
    int holds = 0;
    int captureHeight = 0;
    ctx.backtrackStack.Pop(holds);
    ctx.backtrackStack.Pop(captureHeight);
    const CNode* branch = holds ? yes : no;
    if (branch != nullptr && MatchNextStep(branch, ctx)) {
        ctx.backtrackStack.Push(captureHeight);
        ctx.backtrackStack.Push(holds);
        return 1;
    }
    ctx.captureStack.SetCount(captureHeight);
    return 0;
}
