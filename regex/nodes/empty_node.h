#pragma once

#include "regex/nodes/node.h"

/// Matches the empty string once, anywhere.
class CEmptyNode : public CNode {
public:
    CEmptyNode() : CNode(NodeKind::kEmpty) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;
};
