#pragma once

#include "regex/base/buffer.h"
#include "regex/nodes/node.h"

/// Matches its items one after another and backtracks among them. The items run in list order,
/// or from last to first when `backward` is set. With no items it matches the empty string
/// once.
///
/// Leaves on `backtrackStack`: only the entries of its items.
class CSeqNode : public CNode {
public:
    /// The items in pattern order; not owned.
    CBuf<CNode*> items;
    /// Nonzero: the items run from last to first (right-to-left matching).
    int backward = 0;

    /// Remembered failures (regex/nodes/memo.h): first row of this sequence's rows, or -1 when
    /// it remembers nothing; the number of loop phases per item (1 outside a loop); and whether
    /// the sequence lies in the body of a remembering loop.
    int memoRow = -1;
    int memoModes = 1;
    int memoInLoop = 0;
    /// Run position of the last item that always consumes a byte, or -1: from any item up to
    /// it the items cannot match empty, so their states may be remembered even where an
    /// optional pass began.
    int memoLastConsuming = -1;

    explicit CSeqNode(int backward = 0) : CNode(NodeKind::kSeq), backward(backward) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;
};
