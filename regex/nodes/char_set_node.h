#pragma once

#include "regex/base/buffer.h"
#include "regex/base/byte_set.h"
#include "regex/base/string_buffer.h"
#include "regex/nodes/node.h"

/// Matches one character that belongs to a set (or, negated, one that does not). Characters
/// are compared as unsigned byte values, 0x00 to 0xFF, so a range may span bytes on both sides
/// of 0x80. A set never matches outside the text, not even a negated one. Pushes nothing on
/// `backtrackStack`.
class CCharSetNode : public CNode {
public:
    /// Characters in pairs, low then high; always an even number of characters.
    CStrBuf ranges;
    /// Single characters.
    CStrBuf chars;
    /// Member sets, each a `CCharSetNode` or `CPosixNode` of the same direction; not owned.
    CBuf<CNode*> classes;
    /// Nonzero: right-to-left (examines the character before `pos`).
    int backward = 0;
    /// 0: the set is negated.
    int positive = 1;
    /// Nonzero once `Compile` has filled `matchedBytes` (see regex/compiler/plan_search.cpp):
    /// matching then looks the byte up instead of testing the members one by one.
    int hasMatchedBytes = 0;
    /// Every byte this node matches, negation applied.
    CByteSet matchedBytes;

    CCharSetNode(int backward, int positive)
        : CNode(NodeKind::kCharSet), backward(backward), positive(positive) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;

    /// Whether `c`, the character this node examines at `ctx.pos`, belongs to the set before
    /// negation. Member sets are tried at `ctx.pos`, which is left unchanged.
    bool Contains(CMatchContext& ctx, unsigned char c) const;
};
