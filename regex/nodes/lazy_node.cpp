#include "regex/nodes/lazy_node.h"

#include "regex/nodes/match_context.h"

namespace {

/// Reads the run of `loop`'s bytes from `ctx.pos`, at most `most` of them, for the next place
/// after one or more of them where what follows the loop may start. Returns how many bytes
/// lead there, or 0 when none does; `read` then receives how many bytes of the run were read.
/// One pass over the text, rather than a byte and a test per call.
int BytesToFollower(const CRepeatNode& loop, const CMatchContext& ctx, int most, int& read) {
    const int pos = ctx.pos;
    const int step = loop.passStep;
    const int room = step > 0 ? ctx.textLength - pos : pos;
    const int limit = most < room ? most : room;
    const auto* text = reinterpret_cast<const unsigned char*>(ctx.text);
    for (int k = 1; k <= limit; ++k) {
        if (!loop.passBytes.Contains(text[step > 0 ? pos + k - 1 : pos - k])) {
            read = k - 1;
            return 0;
        }
        if (loop.hasFollowerBytes == 0) {
            return k;
        }
        const int at = step > 0 ? pos + k : pos - k - 1;
        if (at >= 0 && at < ctx.textLength && loop.followerBytes.Contains(text[at])) {
            return k;
        }
    }
    read = limit > 0 ? limit : 0;
    return 0;
}

}  // namespace

int CLazyNode::Match(CMatchContext& ctx) const {
    if (bytePasses != 0) {
        if (CountBytePasses(ctx, repeatCount) < repeatCount || !TakeBytePasses(ctx, repeatCount)) {
            return 0;
        }
        ctx.backtrackStack.Push(0);
        return 1;
    }
    if (!MatchCount(ctx)) {
        return 0;
    }
    ctx.backtrackStack.Push(0);
    return 1;
}

int CLazyNode::MatchNext(CMatchContext& ctx) const {
    if (bytePasses != 0) {
        int optional = 0;
        ctx.backtrackStack.Pop(optional);
        // Take one more byte, and more while what follows could not start after them; each
        // byte read is a step of the work budget, as when they are taken one at a time.
        int read = 0;
        const int taken = ctx.pos >= 0 && ctx.pos <= ctx.textLength
                              ? BytesToFollower(*this, ctx, extra - optional, read)
                              : 0;
        if (taken > 0 && TakeBytePasses(ctx, taken)) {
            ctx.backtrackStack.Push(optional + taken);
            return 1;
        }
        if (taken == 0 && read > 0) {
            ctx.TakeSteps(read);
        }
        ctx.pos -= (repeatCount + optional) * passStep;
        return 0;
    }
    if (LazyStep(ctx, extra)) {
        return 1;
    }
    // Every optional pass is undone: try the next way of the mandatory passes.
    if (MatchCountNext(ctx)) {
        ctx.backtrackStack.Push(0);
        return 1;
    }
    return 0;
}
