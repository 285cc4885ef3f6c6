#pragma once

#include "regex/base/string_buffer.h"
#include "regex/nodes/node.h"

/// The opening or closing mark of a capture group.
///
/// A group is a `CSeqNode` of one mark, the body and the other mark; the mark run first is
/// always the opening one. The opening mark pushes a new record when the group's latest record
/// is closed; when the group is still open (entered again by recursion) it counts the re-entry
/// in the record's `nesting` instead, and the matching closing mark uncounts it. Marks push
/// nothing on `backtrackStack`.
class CCaptureNode : public CNode {
public:
    /// Group number; -1 for a named group until names are resolved (the mark then fails).
    int group = -1;
    /// 0: opening mark; nonzero: closing mark.
    int closing = 0;
    /// The group's name, held by the first mark of a named group; read only when names are
    /// resolved.
    CStrBuf name;

    CCaptureNode(int group, int closing)
        : CNode(NodeKind::kCapture), group(group), closing(closing) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;
};
