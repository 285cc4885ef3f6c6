#include "regex/nodes/repeat_node.h"

#include <algorithm>

#include "regex/nodes/match_context.h"
#include "regex/nodes/node_steps.h"

namespace {

/// Takes mandatory passes from `matched` passes on until `count` are matched, reworking the
/// latest pass whenever the next one finds no way. Returns 1 with `count` passes matched, 0
/// when every pass has been undone.
int FillPasses(const CNode* node, CMatchContext& ctx, int matched, int count) {
    while (matched < count) {
        if (MatchStep(node, ctx)) {
            ++matched;
            continue;
        }
        if (matched == 0) {
            return 0;
        }
        // Rework pass `matched`; when it has no other way it is undone, so rework the one
        // before it. The next iteration retries the pass after the reworked one.
        while (!MatchNextStep(node, ctx)) {
            --matched;
            if (matched == 0) {
                return 0;
            }
        }
    }
    return 1;
}

}  // namespace

int CRepeatNode::Match(CMatchContext& ctx) const {
    if (bytePasses != 0) {
        // One byte per pass leaves no other way to take the passes: nothing to push.
        return CountBytePasses(ctx, repeatCount) == repeatCount && TakeBytePasses(ctx, repeatCount)
                   ? 1
                   : 0;
    }
    return Remembering(ctx) ? MatchCountRemembering(ctx) : MatchCount(ctx);
}

int CRepeatNode::MatchNext(CMatchContext& ctx) const {
    if (bytePasses != 0) {
        ctx.pos -= repeatCount * passStep;
        return 0;
    }
    return Remembering(ctx) ? MatchCountNextRemembering(ctx) : MatchCountNext(ctx);
}

int CRepeatNode::CountBytePasses(const CMatchContext& ctx, int limit) const {
    if (ctx.pos < 0 || ctx.pos > ctx.textLength) {
        return 0;
    }
    if (passBytes.Count() == 256) {
        // Every byte is taken (`(?s).*`): the run ends at the limit or the text's end, unread.
        return std::min(limit, passStep > 0 ? ctx.textLength - ctx.pos : ctx.pos);
    }
    const auto* text = reinterpret_cast<const unsigned char*>(ctx.text);
    if (passStep > 0) {
        const int end = ctx.pos + std::min(limit, ctx.textLength - ctx.pos);
        int at = ctx.pos;
        while (at < end && passBytes.Contains(text[at])) {
            ++at;
        }
        return at - ctx.pos;
    }
    const int end = ctx.pos - std::min(limit, ctx.pos);
    int at = ctx.pos;
    while (at > end && passBytes.Contains(text[at - 1])) {
        --at;
    }
    return ctx.pos - at;
}

bool CRepeatNode::FollowerMayStart(const CMatchContext& ctx) const {
    if (hasFollowerBytes == 0) {
        return true;
    }
    const int at = passStep > 0 ? ctx.pos : ctx.pos - 1;
    return at >= 0 && at < ctx.textLength && followerBytes.Contains(ctx.text[at]);
}

bool CRepeatNode::TakeBytePasses(CMatchContext& ctx, int count) const {
    if (count > 0 && !ctx.TakeSteps(count)) {
        return false;
    }
    ctx.pos += count * passStep;
    return true;
}

int CRepeatNode::MatchCount(CMatchContext& ctx) const {
    if (repeatCount <= 0) {
        return 1;
    }
    return FillPasses(node, ctx, 0, repeatCount);
}

int CRepeatNode::MatchCountNext(CMatchContext& ctx) const {
    if (repeatCount <= 0) {
        return 0;
    }
    int matched = repeatCount;
    while (!MatchNextStep(node, ctx)) {
        --matched;
        if (matched == 0) {
            return 0;
        }
    }
    return FillPasses(node, ctx, matched, repeatCount);
}

int CRepeatNode::LazyStep(CMatchContext& ctx, int extra) const {
    int before = ctx.pos;
    int taken = 0;
    ctx.backtrackStack.Pop(taken);
    if (taken < extra && MatchStep(node, ctx)) {
        // An optional pass must consume something; rework it while it matches empty.
        bool matched = true;
        while (ctx.pos == before) {
            if (!MatchNextStep(node, ctx)) {
                matched = false;
                break;
            }
        }
        if (matched) {
            ctx.backtrackStack.Push(before);
            ctx.backtrackStack.Push(taken + 1);
            return 1;
        }
    }
    // No further pass: rework the passes taken, last first.
    while (taken > 0) {
        ctx.backtrackStack.Pop(before);
        while (MatchNextStep(node, ctx)) {
            if (ctx.pos != before) {
                ctx.backtrackStack.Push(before);
                ctx.backtrackStack.Push(taken);
                return 1;
            }
        }
        --taken;
    }
    return 0;
}

void CRepeatNode::GreedyTake(CMatchContext& ctx, int extra) const {
    int taken = 0;
    int before = ctx.pos;
    while (taken < extra) {
        if (!MatchStep(node, ctx)) {
            break;
        }
        // An optional pass must consume something; rework it while it matches empty.
        bool matched = true;
        while (ctx.pos == before) {
            if (!MatchNextStep(node, ctx)) {
                matched = false;
                break;
            }
        }
        if (!matched) {
            break;
        }
        ++taken;
        before = ctx.pos;
    }
    ctx.backtrackStack.Push(taken);
}

int CRepeatNode::GreedyGiveBack(CMatchContext& ctx) const {
    int taken = 0;
    ctx.backtrackStack.Pop(taken);
    if (taken == 0) {
        return 0;
    }
    // A reworked last pass is kept as the last one; no further pass follows it.
    if (!MatchNextStep(node, ctx)) {
        --taken;
    }
    ctx.backtrackStack.Push(taken);
    return 1;
}
