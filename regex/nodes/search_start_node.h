#pragma once

#include "regex/nodes/node.h"

/// Matches, without consuming, only at the position where the current search began.
class CSearchStartNode : public CNode {
public:
    CSearchStartNode() : CNode(NodeKind::kSearchStart) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;
};
