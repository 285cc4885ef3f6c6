#pragma once

#include "regex/nodes/node.h"

/// A look-ahead or look-behind: tests its sub-node at `pos` without consuming and is never
/// backtracked into. A positive assertion keeps the captures made inside until it is undone; a
/// negative one keeps none.
///
/// Leaves on `backtrackStack`: the height of `captureStack` at entry.
class CAssertNode : public CNode {
public:
    /// The looked-for sub-node (built right-to-left for a look-behind); not owned.
    CNode* node = nullptr;
    /// 0: negative assertion.
    int positive = 1;

    CAssertNode(CNode* node, int positive)
        : CNode(NodeKind::kAssert), node(node), positive(positive) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;
};
