#pragma once

#include "regex/base/buffer.h"
#include "regex/nodes/node.h"

/// Tries its alternatives in order. An alternative is exhausted, its own backtracking included,
/// before the next one is tried; an earlier alternative is never tried again. With no
/// alternatives it matches the empty string once.
///
/// Leaves on `backtrackStack`: the chosen alternative's entries, then its index.
class CAltNode : public CNode {
public:
    /// The alternatives in pattern order; not owned.
    CBuf<CNode*> alternatives;

    CAltNode() : CNode(NodeKind::kAlt) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;
};
