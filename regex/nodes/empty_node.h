#pragma once

#include "regex/nodes/node.h"

/// Matches the empty string once, anywhere.
class CEmptyNode : public CNode {
public:
    CEmptyNode() = default;

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;
    NodeKind Kind() const override { return NodeKind::kEmpty; }
};
