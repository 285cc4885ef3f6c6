#pragma once

#include "regex/nodes/repeat_node.h"

/// Repeats its sub-node from a minimum to a maximum number of times, most passes first.
/// Optional passes taken forward must consume at least one character; on backtracking the last
/// optional pass is reworked (and then kept as the last) or given back.
///
/// Leaves on `backtrackStack`: the entries of the mandatory and optional passes, then the
/// number of optional passes (with one-byte passes, only that number).
class CGreedyNode : public CRepeatNode {
public:
    /// Number of optional passes allowed: the maximum minus the minimum.
    int extra = 0;
    /// Nonzero when backtracking could never make what follows match (set by `Compile` for a
    /// one-byte loop whose follower cannot start with a byte the loop takes): backtracking into
    /// the repetition then undoes it whole.
    int keepsAll = 0;

    /// `maximum` is `kUnbounded` for an unbounded repetition; it is never below `minimum`.
    CGreedyNode(CNode* node, int minimum, int maximum)
        : CGreedyNode(node, minimum, maximum, NodeKind::kGreedy) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;

protected:
    /// For the possessive loop, which is a greedy one of its own kind.
    CGreedyNode(CNode* node, int minimum, int maximum, NodeKind kind)
        : CRepeatNode(node, minimum, kind), extra(maximum - minimum) {}
};
