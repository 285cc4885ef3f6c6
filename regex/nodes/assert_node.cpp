/*
 * Runs an assertion's sub-node once at the current position, then drops its backtracking entries
 * and restores the position. It keeps captures only when the assertion holds; `MatchNext` later
 * drops those too.
 */
#include "regex/nodes/assert_node.h"

#include "regex/nodes/match_context.h"
#include "regex/nodes/node_steps.h"

int CAssertNode::Match(CMatchContext& ctx) const {
    const int startPos = ctx.pos;
    const int backtrackHeight = ctx.backtrackStack.Count();
    const int captureHeight = ctx.captureStack.Count();
    const int matched = MatchStep(node, ctx);
    const bool holds = positive ? matched != 0 : matched == 0;
    // An assertion is never backtracked into and consumes nothing.
    ctx.backtrackStack.SetCount(backtrackHeight);
    ctx.pos = startPos;
    if (holds) {
        ctx.backtrackStack.Push(captureHeight);
        return 1;
    }
    // A failed assertion leaves no captures, including a negative one whose sub-node matched.
    ctx.captureStack.SetCount(captureHeight);
    return 0;
}

int CAssertNode::MatchNext(CMatchContext& ctx) const {
    int captureHeight = 0;
    ctx.backtrackStack.Pop(captureHeight);
    ctx.captureStack.SetCount(captureHeight);
    return 0;
}
