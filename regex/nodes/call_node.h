#pragma once

#include <cstddef>

#include "regex/base/string_buffer.h"
#include "regex/nodes/node.h"

/// Deepest nesting of active recursion calls. A call that would nest deeper fails like a node
/// that does not match (the context unchanged), so the attempt backtracks normally.
///
/// Every nested call costs C++ stack: the frames of the called group's graph (a sequence, the
/// group's body, a repetition, the call itself: about five frames for `(a(?1)?b)`). Measured on
/// x86-64 for `(a(?1)?b)`: about 0.5 KiB per level in an optimised build, 1 KiB in a debug
/// build and 3 KiB with AddressSanitizer. 4000 levels therefore stay within 12 MiB...
constexpr int kMaxCallDepth = 4000;

/// Most bytes of C++ stack that the active recursion calls of one match may span, measured
/// from the frame of the outermost active call. A call that would start deeper fails like a
/// call beyond `kMaxCallDepth`. This bounds the stack whatever the called group's graph looks
/// like; the nodes above the outermost call are bounded by the pattern's nesting depth.
constexpr std::size_t kMaxCallStackBytes = 2 * 1024 * 1024;

/// Matches a group's node again in its place (recursion or subroutine call). The call saves
/// nothing of its own: the called group's captures stay, and a group entered again while open
/// is handled by its capture marks. With no target it matches the empty string once.
class CCallNode : public CNode {
public:
    /// Node matched in the call's place: the pattern's root for group 0, otherwise the group's
    /// sequence node, capture marks included; null until names and numbers are resolved (or
    /// when the group does not exist). Not owned.
    CNode* target = nullptr;
    /// Group called; 0 is the whole pattern.
    int group = 0;
    /// Group name of a named call, for name resolution.
    CStrBuf name;

    explicit CCallNode(int group) : group(group) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;
};
