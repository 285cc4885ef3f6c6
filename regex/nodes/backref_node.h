#pragma once

#include "regex/base/string_buffer.h"
#include "regex/nodes/node.h"

/// Matches the text that a group captured: the span of its latest record, or, while the group
/// is still open, from its start up to `pos`. Fails when the group has no record.
///
/// Leaves on `backtrackStack`: the position before the match.
class CBackrefNode : public CNode {
public:
    /// Group referred to; negative while a named reference is unresolved (the node then fails).
    int group = -1;
    /// Nonzero: right-to-left (the copy ends at `pos`).
    int backward = 0;
    /// Nonzero: a to z and A to Z compare equal to each other; other bytes compare exactly.
    int ignoreCase = 0;
    /// Group name of a named reference, for name resolution.
    CStrBuf name;

    CBackrefNode(int group, int backward, int ignoreCase)
        : CNode(NodeKind::kBackref), group(group), backward(backward), ignoreCase(ignoreCase) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;
};
