#include "regex/nodes/greedy_node.h"

#include "regex/nodes/match_context.h"

namespace {

/// What a one-byte greedy loop remembers in this call (regex/nodes/memo.h).
struct LoopMemo {
    /// Row of "what follows failed after every end from here on".
    int tailRow = -1;
    /// Row of "this loop and what follows it failed from here" of the loop's own sequence item.
    int itemRow = -1;
    bool consult = false;
    int passStart = -2;
};

bool LoopMemoOf(const CGreedyNode& loop, const CMatchContext& ctx, LoopMemo& memo) {
    if (loop.memoTail == 0 || !ctx.memoActive || ctx.memoItem != &loop) {
        return false;
    }
    memo.tailRow = ctx.memoItemTailRow;
    memo.itemRow = ctx.memoItemRow;
    memo.consult = ctx.memoItemConsult;
    memo.passStart = ctx.memoItemPassStart;
    return true;
}

/// How many passes the loop can take from `ctx.pos` without a maximum. The last run of the
/// loop's bytes scanned is kept: a start inside it, or before it with only the loop's bytes in
/// between, finds the run's end without scanning it again. `scanned` receives the bytes read.
int RunLength(const CGreedyNode& loop, CMatchContext& ctx, int& scanned) {
    CMatchContext::ByteRun& run = ctx.memoRuns[static_cast<std::size_t>(loop.memoRunSlot)];
    const int step = loop.passStep;
    const int pos = ctx.pos;
    const auto* text = reinterpret_cast<const unsigned char*>(ctx.text);
    if (run.first >= 0) {
        // Distance from the run's first position to `pos` in the loop's direction.
        const int into = (pos - run.first) * step;
        const int length = (run.end - run.first) * step;
        if (into >= 0 && into <= length) {
            return length - into;
        }
        if (into < 0) {
            // Before the run: read up to its first position, then its end is known.
            int at = pos;
            while (at != run.first) {
                const int byteAt = step > 0 ? at : at - 1;
                if (byteAt < 0 || byteAt >= ctx.textLength ||
                    !loop.passBytes.Contains(text[byteAt])) {
                    break;
                }
                at += step;
                ++scanned;
            }
            if (at == run.first) {
                run.first = pos;
                return (run.end - pos) * step;
            }
            // A byte outside the loop's set ends this run before the kept one.
            run.first = pos;
            run.end = at;
            run.failedAt = -1;
            return (at - pos) * step;
        }
    }
    const int count = loop.CountBytePasses(ctx, CRepeatNode::kUnbounded);
    scanned += count;
    run.first = pos;
    run.end = pos + count * step;
    run.failedAt = -1;
    return count;
}

/// The passes a remembering loop takes from `ctx.pos`: as many as its bytes allow, but none
/// up to an end known to fail after every end beyond it.
int RememberedPasses(const CGreedyNode& loop, CMatchContext& ctx, const LoopMemo& memo,
                     int& scanned) {
    int taken = RunLength(loop, ctx, scanned);
    if (!memo.consult || taken < loop.repeatCount) {
        return taken;
    }
    const int step = loop.passStep;
    if (taken > loop.repeatCount && ctx.MemoTest(memo.itemRow, ctx.pos + step)) {
        // The loop started one byte further on failed with every end it had: only the
        // shortest end is left.
        taken = loop.repeatCount;
    }
    const int found = ctx.MemoFindFirst(memo.tailRow, ctx.pos + loop.repeatCount * step,
                                        ctx.pos + taken * step, step);
    if (found >= 0) {
        taken = (found - ctx.pos) * step - 1;
    }
    return taken;
}

/// Whether the loop started one byte earlier, over a byte of its own, failed with every end it
/// had: its ends are all the ends from here, so these fail as well. Searches that move forward
/// meet the loop at one position after another; each then fails at once.
bool EarlierStartFailed(const CGreedyNode& loop, const CMatchContext& ctx, const LoopMemo& memo) {
    const int pos = ctx.pos;
    const int earlier = pos - loop.passStep;
    if (!memo.consult || earlier < 0 || earlier > ctx.textLength || pos == memo.passStart ||
        earlier == memo.passStart) {
        return false;
    }
    const CMatchContext::ByteRun& run = ctx.memoRuns[static_cast<std::size_t>(loop.memoRunSlot)];
    if (run.failedAt >= 0 && run.failedRow == memo.itemRow &&
        (pos - run.failedAt) * loop.passStep > 0 && (run.end - pos) * loop.passStep >= 0) {
        return true;  // a start earlier in the same run failed
    }
    const int byteAt = loop.passStep > 0 ? earlier : pos;
    return byteAt >= 0 && byteAt < ctx.textLength &&
           loop.passBytes.Contains(static_cast<unsigned char>(ctx.text[byteAt])) &&
           ctx.MemoTest(memo.itemRow, earlier);
}

/// Keeps in the loop's run that the loop started at `ctx.pos` has failed with every end.
void NoteFailedStart(const CGreedyNode& loop, CMatchContext& ctx, const LoopMemo& memo) {
    const int start = ctx.pos;
    if (start == memo.passStart || ctx.workLimitReached) {
        return;
    }
    CMatchContext::ByteRun& run = ctx.memoRuns[static_cast<std::size_t>(loop.memoRunSlot)];
    const int step = loop.passStep;
    if (run.first < 0 || (start - run.first) * step < 0 || (run.end - start) * step < 0) {
        return;
    }
    if (run.failedAt < 0 || run.failedRow != memo.itemRow || (start - run.failedAt) * step < 0) {
        run.failedAt = start;
        run.failedRow = memo.itemRow;
    }
}

}  // namespace

int CGreedyNode::Match(CMatchContext& ctx) const {
    if (bytePasses != 0) {
        LoopMemo memo;
        if (LoopMemoOf(*this, ctx, memo)) {
            if (EarlierStartFailed(*this, ctx, memo)) {
                ctx.TakeStep();
                return 0;
            }
            // The work is the bytes scanned, none when the run was known.
            int scanned = 0;
            const int taken = RememberedPasses(*this, ctx, memo, scanned);
            if (taken < repeatCount || !ctx.TakeSteps(scanned + 1)) {
                return 0;
            }
            ctx.pos += taken * passStep;
            ctx.backtrackStack.Push(taken - repeatCount);
            return 1;
        }
        const int taken = CountBytePasses(ctx, repeatCount + extra);
        if (taken < repeatCount || !TakeBytePasses(ctx, taken)) {
            return 0;
        }
        ctx.backtrackStack.Push(taken - repeatCount);
        return 1;
    }
    if (Remembering(ctx)) {
        if (!MatchCountRemembering(ctx)) {
            return 0;
        }
        // Optional passes known to fail send the search back into the mandatory ones.
        while (!GreedyTakeRemembering(ctx, extra)) {
            if (!MatchCountNextRemembering(ctx)) {
                return 0;
            }
        }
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
        LoopMemo memo;
        const bool remembering = LoopMemoOf(*this, ctx, memo);
        if (remembering && ctx.pos != memo.passStart && !ctx.workLimitReached) {
            // What follows failed after every end from here on.
            ctx.MemoSet(memo.tailRow, ctx.pos);
        }
        if (optional == 0 || keepsAll != 0) {
            ctx.pos -= (repeatCount + optional) * passStep;
            if (remembering) {
                NoteFailedStart(*this, ctx, memo);
            }
            return 0;
        }
        const int start = ctx.pos - (repeatCount + optional) * passStep;
        // Give back the last byte, and more while what follows could not start after them.
        do {
            ctx.pos -= passStep;
            --optional;
        } while (optional > 0 && !FollowerMayStart(ctx));
        if (remembering && memo.consult && optional > 0 &&
            ctx.MemoTest(memo.itemRow, start + passStep)) {
            // The loop started one byte further on failed with every end it had, and those
            // are all the ends left here but the shortest.
            ctx.pos = start + repeatCount * passStep;
            optional = 0;
        }
        if (!FollowerMayStart(ctx)) {
            // Not even after the mandatory passes: no way is left.
            ctx.pos -= repeatCount * passStep;
            if (remembering) {
                NoteFailedStart(*this, ctx, memo);
            }
            return 0;
        }
        ctx.backtrackStack.Push(optional);
        return 1;
    }
    if (Remembering(ctx)) {
        if (GreedyGiveBackRemembering(ctx)) {
            return 1;
        }
        while (MatchCountNextRemembering(ctx)) {
            if (GreedyTakeRemembering(ctx, extra)) {
                return 1;
            }
        }
        return 0;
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
