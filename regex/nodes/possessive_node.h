#pragma once

#include "regex/nodes/greedy_node.h"

/// Takes passes as `CGreedyNode` does, then forbids backtracking into the repetition:
/// backtracking into it undoes it whole, dropping the captures made inside.
///
/// Leaves on `backtrackStack`: the position at entry, then the height of `captureStack` at
/// entry; with one-byte passes only the number of passes taken.
class CPossessiveNode : public CGreedyNode {
public:
    CPossessiveNode(CNode* node, int minimum, int maximum)
        : CGreedyNode(node, minimum, maximum, NodeKind::kPossessive) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;
};
