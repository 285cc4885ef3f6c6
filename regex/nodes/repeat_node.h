#pragma once

#include "regex/base/byte_set.h"
#include "regex/nodes/match_context.h"
#include "regex/nodes/node.h"

/// Repeats one sub-node exactly `repeatCount` times, and is the base of the range repetitions
/// (`CLazyNode`, `CGreedyNode`, `CPossessiveNode`), whose `repeatCount` is the minimum.
///
/// A repetition has no direction of its own: each pass moves `pos` in the sub-node's direction
/// and positions are compared only for equality. Passes are taken in loops, never by recursion.
/// Leaves on `backtrackStack`: only the entries of its passes.
class CRepeatNode : public CNode {
public:
    /// The maximum given for an unbounded repetition (`*`, `+`, `{n,}`).
    static constexpr int kUnbounded = 2147483647;

    /// The repeated sub-node; not owned.
    CNode* node = nullptr;
    /// Number of mandatory passes.
    int repeatCount = 0;
    /// Nonzero when the sub-node matches exactly one byte (set by `Compile`, see
    /// regex/compiler/plan_search.cpp): passes are then taken by a tight loop over
    /// `passBytes` moving by `passStep`, without calls into the sub-node. A repetition in that
    /// mode leaves on `backtrackStack` only the number of passes it took (see each kind).
    int bytePasses = 0;
    /// The bytes one pass matches, when `bytePasses` is set.
    CByteSet passBytes;
    /// Move of one pass: 1, or -1 for a sub-node built right to left.
    int passStep = 1;
    /// Nonzero when what follows a one-byte loop must start with one of `followerBytes` (set
    /// by `Compile`): a greedy loop gives back, and a lazy one takes, bytes until the next byte
    /// is one of them, skipping the places where what follows would fail at once.
    int hasFollowerBytes = 0;
    CByteSet followerBytes;

    /// Remembered failures (regex/nodes/memo.h): nonzero when this loop tells the sequences of
    /// its body which phase each pass is in; the row of "every way of the optional passes from
    /// here fails" (greedy loops outside other loops, without a maximum), or -1; and whether a
    /// one-byte greedy loop without a maximum may read and write the ends its sequence
    /// remembers.
    int memoLoop = 0;
    int memoPhaseRow = -1;
    int memoTail = 0;
    /// Index of the loop's entry in `CMatchContext::memoRuns` when `memoTail` is set.
    int memoRunSlot = -1;

    CRepeatNode(CNode* node, int repeatCount) : CRepeatNode(node, repeatCount, NodeKind::kRepeat) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;

    /// Matches the `repeatCount` mandatory passes, backtracking among them as needed. Returns 0
    /// with everything undone when they cannot all match. Mandatory passes may be empty.
    int MatchCount(CMatchContext& ctx) const;
    /// Finds the next combination of the mandatory passes; 0 with everything undone when there
    /// is none.
    int MatchCountNext(CMatchContext& ctx) const;
    /// Lazy backtracking step: takes one more non-empty optional pass (at most `extra` in
    /// all), or else reworks the optional passes already taken, last first. Expects the count
    /// of optional passes on top of `backtrackStack` with, for each pass, its entries and then
    /// the position before it beneath. Returns 0 when every optional pass is undone.
    int LazyStep(CMatchContext& ctx, int extra) const;
    /// Takes as many non-empty optional passes as allowed (at most `extra`), then pushes their
    /// count. Always succeeds.
    void GreedyTake(CMatchContext& ctx, int extra) const;
    /// Pops the count of optional passes and reworks the last one, or drops it when it has no
    /// other way; pushes the new count and returns 1. Returns 0 when no optional pass is left.
    int GreedyGiveBack(CMatchContext& ctx) const;

    /// The same four with remembered failures, for a loop with `memoLoop` set while the
    /// context remembers: each pass is announced in its phase, the optional passes' starts are
    /// kept on `backtrackStack` under each pass's count, with a flag telling a reworked last
    /// pass, and optional passes known to fail are skipped. `GreedyTakeRemembering` returns 0,
    /// with nothing pushed, when every optional way from `ctx.pos` is known to fail.
    int MatchCountRemembering(CMatchContext& ctx) const;
    int MatchCountNextRemembering(CMatchContext& ctx) const;
    int GreedyTakeRemembering(CMatchContext& ctx, int extra) const;
    int GreedyGiveBackRemembering(CMatchContext& ctx) const;
    /// Whether this loop remembers in the search running on `ctx`.
    bool Remembering(const CMatchContext& ctx) const { return memoLoop != 0 && ctx.memoActive; }

    /// Whether what follows the loop may start at `ctx.pos` (always, without `followerBytes`).
    bool FollowerMayStart(const CMatchContext& ctx) const;
    /// How many one-byte passes, at most `limit`, can be taken in a row from `ctx.pos`.
    int CountBytePasses(const CMatchContext& ctx, int limit) const;
    /// Takes `count` one-byte passes as steps of the work budget and moves past them; false,
    /// with nothing moved, once the budget is spent.
    bool TakeBytePasses(CMatchContext& ctx, int count) const;

protected:
    /// For the loops of each kind built on this one.
    CRepeatNode(CNode* node, int repeatCount, NodeKind kind)
        : CNode(kind), node(node), repeatCount(repeatCount) {}
};
