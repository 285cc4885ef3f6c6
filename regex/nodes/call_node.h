#pragma once

#include <cstddef>

#include "regex/base/string_buffer.h"
#include "regex/nodes/node.h"

/// Deepest nesting of active recursion calls. A call that would nest deeper fails like a node
/// that does not match (the context unchanged), so the attempt backtracks normally.
///
/// Each nested call costs C++ stack for the frames of the called group's graph: for `(a(?1)?b)`
/// five frames (the group's sequence, its body, the repetition, its pass helper, the call),
/// measured on x86-64 at 288 bytes per level in an optimised build, 336 in a debug build and
/// 448 with AddressSanitizer. 2000 levels of such a group thus take under 1 MiB, well inside
/// `kMaxCallStackBytes`, so for ordinary recursive groups this bound is the one that applies,
/// and the same in every build.
constexpr int kMaxCallDepth = 2000;

/// Most bytes of C++ stack that the active recursion calls of one match may span, measured from
/// the frame of the outermost active call; a call that would start deeper fails as one beyond
/// `kMaxCallDepth` does. This bounds the stack for groups whose graph is deep (each graph level
/// costs about 50 to 130 bytes of stack, depending on the node kind and the build), whatever their
/// shape. With 3 MiB, backtracking paths that run somewhat deeper than the checked ones, and the
/// frames above the outermost call (bounded by the pattern's nesting depth), a match stays well
/// inside the 8 MiB stack of the program's main thread.
constexpr std::size_t kMaxCallStackBytes = 3 * 1024 * 1024;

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

    explicit CCallNode(int group) : CNode(NodeKind::kCall), group(group) {}

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;
};
