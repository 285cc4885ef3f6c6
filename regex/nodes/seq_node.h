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

    explicit CSeqNode(int backward = 0) : backward(backward) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;
    NodeKind Kind() const override { return NodeKind::kSeq; }
};
