#include "regex/nodes/seq_node.h"

#include "regex/nodes/match_context.h"
#include "regex/nodes/memo.h"
#include "regex/nodes/node_steps.h"

namespace {

/// The item at run position `k`: list order forward, reverse list order right to left.
const CNode* ItemAt(const CSeqNode& seq, int k) {
    const int count = seq.items.Count();
    return seq.items.data[seq.backward ? count - 1 - k : k];
}

/// Matches the items from run position `k` on, backtracking into earlier items (down to the
/// first) when one fails. Returns 1 when the last item matched, 0 when every item has undone
/// itself.
int MatchFrom(const CSeqNode& seq, CMatchContext& ctx, int k) {
    const int last = seq.items.Count() - 1;
    for (;;) {
        if (MatchStep(ItemAt(seq, k), ctx)) {
            if (k == last) {
                return 1;
            }
            ++k;
            continue;
        }
        // Item k found no way: rework the items before it, latest first.
        for (;;) {
            if (k == 0) {
                return 0;
            }
            --k;
            if (MatchNextStep(ItemAt(seq, k), ctx)) {
                ++k;
                break;
            }
        }
    }
}

/// How one activation of a sequence reads and writes its remembered failures.
struct MemoView {
    /// Row of item 0 in the phase of this activation; the item k row is `row + k * modes`.
    int row = -1;
    int modes = 1;
    /// First row of the one-byte loop ends, laid out as the item rows.
    int tailRow = -1;
    /// Whether known failures may be skipped (not while a pass looks for its first way).
    bool consult = false;
    /// Position where the running optional pass began: nothing that can match empty from
    /// there is recorded.
    int passStart = kMemoNoPassStart;
    int lastConsuming = -1;

    /// Whether the state of the items from run position `k` on at `pos` may be remembered.
    bool Allows(int k, int pos) const { return pos != passStart || k <= lastConsuming; }
};

MemoView MemoOf(const CSeqNode& seq, const CMatchContext& ctx) {
    MemoView view;
    const int count = seq.items.Count();
    int index = 0;
    view.consult = true;
    if (seq.memoInLoop != 0) {
        view.passStart = ctx.memoPassStart;
        if (ctx.memoMode == kMemoTakeMode) {
            // Failures found here have no way at all; they are kept for the rework phase.
            index = seq.memoModes - 1;
            view.consult = false;
        } else {
            index = ctx.memoMode;
        }
    }
    view.modes = seq.memoModes;
    view.lastConsuming = seq.memoLastConsuming;
    view.row = seq.memoRow + index;
    view.tailRow = seq.memoRow + count * seq.memoModes + index;
    return view;
}

/// Tells the item about to run which loop-end row is its own.
void Announce(const CNode* item, const MemoView& view, int k, CMatchContext& ctx) {
    ctx.memoItem = item;
    ctx.memoItemRow = view.row + k * view.modes;
    ctx.memoItemTailRow = view.tailRow + k * view.modes;
    ctx.memoItemConsult = view.consult;
    ctx.memoItemPassStart = view.passStart;
}

/// Matches from run position `k` on as `MatchFrom`, skipping items known to fail where they
/// would start and recording every item that fails.
int MatchFromRemembering(const CSeqNode& seq, CMatchContext& ctx, int k, const MemoView& view) {
    const int last = seq.items.Count() - 1;
    for (;;) {
        const int row = view.row + k * view.modes;
        const bool known = view.consult && view.Allows(k, ctx.pos) && ctx.MemoTest(row, ctx.pos);
        if (!known) {
            const CNode* item = ItemAt(seq, k);
            Announce(item, view, k, ctx);
            if (MatchStep(item, ctx)) {
                if (k == last) {
                    return 1;
                }
                ++k;
                continue;
            }
            if (view.Allows(k, ctx.pos) && !ctx.workLimitReached) {
                ctx.MemoSet(row, ctx.pos);
            }
        }
        for (;;) {
            if (k == 0) {
                return 0;
            }
            --k;
            const CNode* item = ItemAt(seq, k);
            Announce(item, view, k, ctx);
            if (MatchNextStep(item, ctx)) {
                ++k;
                break;
            }
            if (view.Allows(k, ctx.pos) && !ctx.workLimitReached) {
                ctx.MemoSet(view.row + k * view.modes, ctx.pos);
            }
        }
    }
}

}  // namespace

int CSeqNode::Match(CMatchContext& ctx) const {
    if (items.Count() == 0) {
        return 1;
    }
    if (memoRow >= 0 && ctx.memoActive) {
        return MatchFromRemembering(*this, ctx, 0, MemoOf(*this, ctx));
    }
    return MatchFrom(*this, ctx, 0);
}

int CSeqNode::MatchNext(CMatchContext& ctx) const {
    const int last = items.Count() - 1;
    if (last < 0) {
        return 0;
    }
    if (memoRow >= 0 && ctx.memoActive) {
        const MemoView view = MemoOf(*this, ctx);
        int k = last;
        for (;;) {
            const CNode* item = ItemAt(*this, k);
            Announce(item, view, k, ctx);
            if (MatchNextStep(item, ctx)) {
                break;
            }
            if (view.Allows(k, ctx.pos) && !ctx.workLimitReached) {
                ctx.MemoSet(view.row + k * view.modes, ctx.pos);
            }
            if (k == 0) {
                return 0;
            }
            --k;
        }
        if (k == last) {
            return 1;
        }
        return MatchFromRemembering(*this, ctx, k + 1, view);
    }
    int k = last;
    while (!MatchNextStep(ItemAt(*this, k), ctx)) {
        if (k == 0) {
            return 0;
        }
        --k;
    }
    if (k == last) {
        return 1;
    }
    return MatchFrom(*this, ctx, k + 1);
}
