#pragma once

#include "regex/base/string_buffer.h"
#include "regex/nodes/node.h"

/// Matches a literal run of characters, optionally ignoring the case of the letters a to z.
/// Pushes nothing on `backtrackStack`.
class CStringNode : public CNode {
public:
    /// Own copy of the characters, in pattern order also for right-to-left matching.
    CStrBuf literal;
    /// Nonzero: right-to-left (the run ends at `pos`).
    int backward = 0;
    /// Nonzero: a to z and A to Z compare equal to each other; other bytes compare exactly.
    int ignoreCase = 0;

    /// Copies the `count` characters at `chars`.
    CStringNode(const char* chars, int count, int backward, int ignoreCase)
        : CNode(NodeKind::kString),
          literal(chars, count),
          backward(backward),
          ignoreCase(ignoreCase) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;
};
