#pragma once

#include "regex/nodes/node.h"

/// Matches its sub-node in its first way only and forbids backtracking into it. Backtracking
/// into the atomic node undoes it, dropping the captures made inside.
///
/// Leaves on `backtrackStack`: the position at entry, then the height of `captureStack` at
/// entry.
class CAtomicNode : public CNode {
public:
    /// The sub-node; not owned.
    CNode* node = nullptr;

    explicit CAtomicNode(CNode* node = nullptr) : CNode(NodeKind::kAtomic), node(node) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;
};
