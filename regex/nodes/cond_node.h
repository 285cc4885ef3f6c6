#pragma once

#include "regex/base/string_buffer.h"
#include "regex/nodes/node.h"

/// A conditional: evaluates its condition once per `Match` and then matches the `yes` or the
/// `no` branch; backtracking never changes the branch taken. The condition is either a group
/// (it holds when the group has a record, open or closed) or an assertion node.
///
/// Leaves on `backtrackStack`: the chosen branch's entries, then the height of `captureStack`
/// at entry, then the condition's outcome (1 or 0).
class CCondNode : public CNode {
public:
    /// Group number of a group condition; -1 when the condition is `condition`.
    int group = -1;
    /// The condition's text as written, for name resolution.
    CStrBuf name;
    /// Assertion used as the condition when `group` is negative; null holds. Not owned.
    CNode* condition = nullptr;
    /// Branch taken when the condition holds; null matches the empty string. Not owned.
    CNode* yes = nullptr;
    /// Branch taken otherwise; null matches the empty string. Not owned.
    CNode* no = nullptr;

    CCondNode() : CNode(NodeKind::kCond) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;
};
