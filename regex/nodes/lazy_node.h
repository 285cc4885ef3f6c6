#pragma once

#include "regex/nodes/repeat_node.h"

/// Repeats its sub-node from a minimum to a maximum number of times, fewest passes first.
/// Optional passes must consume at least one character.
///
/// Leaves on `backtrackStack`: the entries of the mandatory passes; for each optional pass,
/// that pass's entries and then the position before it; on top the number of optional passes.
/// With one-byte passes it leaves only the number of optional passes.
class CLazyNode : public CRepeatNode {
public:
    /// Number of optional passes allowed: the maximum minus the minimum.
    int extra = 0;

    /// `maximum` is `kUnbounded` for an unbounded repetition; it is never below `minimum`.
    CLazyNode(CNode* node, int minimum, int maximum)
        : CRepeatNode(node, minimum, NodeKind::kLazy), extra(maximum - minimum) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;
};
