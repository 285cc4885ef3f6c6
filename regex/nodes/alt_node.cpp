/*
 * Tries the alternatives in order, and on the first that matches pushes its index onto the
 * backtrack stack. MatchNext must follow a successful Match: it pops that index, asks the same
 * alternative for another way, then tries only later ones.
 */
#include "regex/nodes/alt_node.h"

#include "regex/nodes/match_context.h"
#include "regex/nodes/node_steps.h"

int CAltNode::Match(CMatchContext& ctx) const {
    const int count = alternatives.Count();
    // With no alternatives nothing is pushed, so MatchNext fails without popping.
    if (count == 0) {
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        if (MatchStep(alternatives.data[i], ctx)) {
            // Pushed above the alternative's own entries, so MatchNext pops it first.
            ctx.backtrackStack.Push(i);
            return 1;
        }
    }
    return 0;
}

int CAltNode::MatchNext(CMatchContext& ctx) const {
    const int count = alternatives.Count();
    if (count == 0) {
        return 0;
    }
    int current = 0;
    ctx.backtrackStack.Pop(current);
    if (MatchNextStep(alternatives.data[current], ctx)) {
        ctx.backtrackStack.Push(current);
        return 1;
    }
    // The current alternative has undone itself; earlier ones are never tried again.
    for (int i = current + 1; i < count; ++i) {
        if (MatchStep(alternatives.data[i], ctx)) {
            ctx.backtrackStack.Push(i);
            return 1;
        }
    }
    return 0;
}
