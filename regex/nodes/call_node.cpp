#include "regex/nodes/call_node.h"

#include <cstdint>

#include "regex/nodes/match_context.h"
#include "regex/nodes/node_steps.h"

namespace {

/// Address of the calling frame, as a number (the C++ stack grows toward lower addresses on
/// the platforms we build for, but the distance is taken either way).
std::uintptr_t FrameAddress(const void* frame) {
    return reinterpret_cast<std::uintptr_t>(frame);
}

std::uintptr_t Distance(std::uintptr_t a, std::uintptr_t b) {
    return a > b ? a - b : b - a;
}

}  // namespace

int CCallNode::Match(CMatchContext& ctx) const {
    if (target == nullptr) {
        return 1;
    }
    const std::uintptr_t frame = FrameAddress(__builtin_frame_address(0));
    if (ctx.callDepth == 0) {
        ctx.callStackBase = frame;
    } else if (ctx.callDepth >= kMaxCallDepth ||
               Distance(ctx.callStackBase, frame) > kMaxCallStackBytes) {
        // Too deep: fail like a node that does not match, so the attempt backtracks.
        return 0;
    }
    ++ctx.callDepth;
    const int matched = MatchStep(target, ctx);
    --ctx.callDepth;
    return matched;
}

int CCallNode::MatchNext(CMatchContext& ctx) const {
    if (target == nullptr) {
        return 0;
    }
    // No depth check here: backtracking into a call reaches it through as many active calls as
    // its Match did, which passed the check.
    if (ctx.callDepth == 0) {
        ctx.callStackBase = FrameAddress(__builtin_frame_address(0));
    }
    ++ctx.callDepth;
    const int matched = MatchNextStep(target, ctx);
    --ctx.callDepth;
    return matched;
}
