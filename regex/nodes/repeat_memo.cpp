// The passes of a repetition while the search remembers failures (see regex/nodes/memo.h):
// the same ways in the same order as the plain passes in repeat_node.cpp, with each pass
// announced in its phase to the sequences of the body.

#include "regex/nodes/match_context.h"
#include "regex/nodes/memo.h"
#include "regex/nodes/node_steps.h"
#include "regex/nodes/repeat_node.h"

namespace {

/// Announces mandatory pass `index` (0 for the first).
void MandatoryPhase(CMatchContext& ctx, int index) {
    ctx.memoMode = index;
    ctx.memoPassStart = kMemoNoPassStart;
    ctx.memoItem = nullptr;
}

/// Announces an optional pass that began at `start`, looking for its first way (`taking`) or
/// reworked after it; `reworkMode` is the rework phase's index.
void OptionalPhase(CMatchContext& ctx, bool taking, int reworkMode, int start) {
    ctx.memoMode = taking ? kMemoTakeMode : reworkMode;
    ctx.memoPassStart = start;
    ctx.memoItem = nullptr;
}

/// `FillPasses` of repeat_node.cpp with each pass announced as mandatory pass `matched`.
int FillPassesRemembering(const CNode* node, CMatchContext& ctx, int matched, int count) {
    while (matched < count) {
        MandatoryPhase(ctx, matched);
        if (MatchStep(node, ctx)) {
            ++matched;
            continue;
        }
        if (matched == 0) {
            return 0;
        }
        for (;;) {
            MandatoryPhase(ctx, matched - 1);
            if (MatchNextStep(node, ctx)) {
                break;
            }
            --matched;
            if (matched == 0) {
                return 0;
            }
        }
    }
    return 1;
}

}  // namespace

int CRepeatNode::MatchCountRemembering(CMatchContext& ctx) const {
    if (repeatCount <= 0) {
        return 1;
    }
    return FillPassesRemembering(node, ctx, 0, repeatCount);
}

int CRepeatNode::MatchCountNextRemembering(CMatchContext& ctx) const {
    if (repeatCount <= 0) {
        return 0;
    }
    int matched = repeatCount;
    for (;;) {
        MandatoryPhase(ctx, matched - 1);
        if (MatchNextStep(node, ctx)) {
            break;
        }
        --matched;
        if (matched == 0) {
            return 0;
        }
    }
    return FillPassesRemembering(node, ctx, matched, repeatCount);
}

int CRepeatNode::GreedyTakeRemembering(CMatchContext& ctx, int extra) const {
    // The rework phase's index follows the mandatory passes' indices.
    const int reworkMode = repeatCount;
    int taken = 0;
    int before = ctx.pos;
    while (taken < extra) {
        if (memoPhaseRow >= 0 && ctx.MemoTest(memoPhaseRow, ctx.pos)) {
            // Every way of the optional passes from here is known to fail: go on as if they
            // had all been tried, with the rework of the pass before them.
            if (taken == 0) {
                return 0;
            }
            ctx.backtrackStack.Push(taken);
            ctx.backtrackStack.Push(0);
            return GreedyGiveBackRemembering(ctx);
        }
        OptionalPhase(ctx, true, reworkMode, before);
        if (!MatchStep(node, ctx)) {
            break;
        }
        bool matched = true;
        while (ctx.pos == before) {
            OptionalPhase(ctx, true, reworkMode, before);
            if (!MatchNextStep(node, ctx)) {
                matched = false;
                break;
            }
        }
        if (!matched) {
            break;
        }
        ctx.backtrackStack.Push(before);
        ++taken;
        before = ctx.pos;
    }
    ctx.backtrackStack.Push(taken);
    ctx.backtrackStack.Push(0);
    return 1;
}

int CRepeatNode::GreedyGiveBackRemembering(CMatchContext& ctx) const {
    int reworked = 0;
    int taken = 0;
    ctx.backtrackStack.Pop(reworked);
    ctx.backtrackStack.Pop(taken);
    if (reworked == 0 && memoPhaseRow >= 0 && !ctx.workLimitReached) {
        // The passes taken so far end here, and what follows failed after each way the
        // optional passes from here could take: all of them have been tried.
        ctx.MemoSet(memoPhaseRow, ctx.pos);
    }
    if (taken == 0) {
        return 0;
    }
    int start = 0;
    ctx.backtrackStack.Pop(start);
    // A reworked last pass is kept as the last one; no further pass follows it.
    OptionalPhase(ctx, false, repeatCount, start);
    if (MatchNextStep(node, ctx)) {
        ctx.backtrackStack.Push(start);
        ctx.backtrackStack.Push(taken);
        ctx.backtrackStack.Push(1);
        return 1;
    }
    ctx.backtrackStack.Push(taken - 1);
    ctx.backtrackStack.Push(0);
    return 1;
}
