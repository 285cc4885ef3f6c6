#include "regex/search_plan.h"

#include "regex/nodes/anchor_node.h"
#include "regex/nodes/match_context.h"

namespace {

/// Whether the line anchor `anchor` holds at `pos`.
bool LineAnchorHolds(int anchor, const CMatchContext& ctx, int pos) {
    const int kind =
        anchor == CSearchPlan::kLineStart ? CAnchorNode::LineStart : CAnchorNode::LineEnd;
    return CAnchorNode::Holds(kind, ctx.text, ctx.textLength, pos);
}

/// Where a line anchor may hold next to the line break byte at `breakAt`: just after it for a
/// line start, on it for a line end.
int BesideBreak(int anchor, int breakAt) {
    return anchor == CSearchPlan::kLineStart ? breakAt + 1 : breakAt;
}

/// Scans for the line break bytes CR and LF.
const CByteScan& LineBreakScan() {
    static const CByteScan scan = [] {
        CByteSet breaks;
        breaks.Add(static_cast<unsigned char>('\r'));
        breaks.Add(static_cast<unsigned char>('\n'));
        CByteScan made;
        made.Assign(breaks);
        return made;
    }();
    return scan;
}

bool IsLineAnchor(int anchor) {
    return anchor == CSearchPlan::kLineStart || anchor == CSearchPlan::kLineEnd;
}

}  // namespace

int CSearchPlan::NextCandidate(CMatchContext& ctx, int pos) const {
    return backward ? NextBackward(ctx, pos) : NextForward(ctx, pos);
}

int CSearchPlan::NextForward(CMatchContext& ctx, int pos) const {
    const int length = ctx.textLength;
    const char* text = ctx.text;
    for (;;) {
        if (pos < 0 || pos > length || length - pos < minLength) {
            return -1;
        }
        switch (anchor) {
            case kTextStart:
                return pos == 0 && RequiredFitsForward(ctx, pos) ? pos : -1;
            case kTextEnd:
                return minLength == 0 && RequiredFitsForward(ctx, length) ? length : -1;
            case kSearchStart:
                return pos == ctx.searchStart && RequiredFitsForward(ctx, pos) ? pos : -1;
            default:
                break;
        }
        if (hasLiteralStarts) {
            pos = literalStarts.FindForward(text, pos, length);
        } else if (hasLeadPair) {
            pos = NextLeadPair(ctx, pos);
        } else if (!prefix.empty()) {
            pos = prefixScan.FindForward(text, pos, length);
        } else if (scanAfterLoop) {
            pos = NextAfterLoop(ctx, pos);
        } else if (hasOutsideBytes && firstBytes.Count() > 3) {
            pos = NextFittingPair(ctx, pos);
        } else if (hasFirstBytes) {
            pos = firstBytes.FindForward(text, pos, length);
        } else if (IsLineAnchor(anchor) && !LineAnchorHolds(anchor, ctx, pos)) {
            // The next line break byte from `pos` on; past the last one only the text's end
            // is a line end, and no line starts.
            const int breakAt = LineBreakScan().FindForward(text, pos, length);
            if (breakAt >= 0) {
                pos = BesideBreak(anchor, breakAt);
            } else {
                pos = anchor == kLineEnd ? length : -1;
            }
        }
        if (pos < 0 || length - pos < minLength) {
            return -1;
        }
        if ((IsLineAnchor(anchor) && !LineAnchorHolds(anchor, ctx, pos)) ||
            !StartTestsHold(ctx, pos)) {
            ++pos;
            continue;
        }
        int resume = pos;
        if (hasLeadingLoop && !LeadingLoopFits(ctx, pos, resume)) {
            pos = resume;
            continue;
        }
        return RequiredFitsForward(ctx, pos) ? pos : -1;
    }
}

int CSearchPlan::NextBackward(CMatchContext& ctx, int pos) const {
    const int length = ctx.textLength;
    const char* text = ctx.text;
    for (;;) {
        if (pos < 0 || pos > length || pos < minLength) {
            return -1;
        }
        switch (anchor) {
            case kTextStart:
                return minLength == 0 && RequiredFitsBackward(ctx, 0) ? 0 : -1;
            case kTextEnd:
                return pos == length && RequiredFitsBackward(ctx, pos) ? pos : -1;
            case kSearchStart:
                return pos == ctx.searchStart && RequiredFitsBackward(ctx, pos) ? pos : -1;
            default:
                break;
        }
        if (hasLeadPair) {
            pos = NextLeadPair(ctx, pos);
        } else if (!prefix.empty()) {
            pos = prefixScan.FindBackward(text, 0, pos);
        } else if (scanAfterLoop) {
            pos = NextAfterLoop(ctx, pos);
        } else if (hasOutsideBytes && firstBytes.Count() > 3) {
            pos = NextFittingPair(ctx, pos);
        } else if (hasFirstBytes) {
            const int byteAt = firstBytes.FindBackward(text, 0, pos);
            pos = byteAt >= 0 ? byteAt + 1 : -1;
        } else if (IsLineAnchor(anchor) && !LineAnchorHolds(anchor, ctx, pos)) {
            // A line start just after a break byte before `pos`, or the text's start; a line
            // end on a break byte before `pos`.
            const int limit = anchor == kLineStart ? pos - 1 : pos;
            const int breakAt = LineBreakScan().FindBackward(text, 0, limit);
            if (breakAt >= 0) {
                pos = BesideBreak(anchor, breakAt);
            } else {
                pos = anchor == kLineStart ? 0 : -1;
            }
        }
        if (pos < 0 || pos < minLength) {
            return -1;
        }
        if ((IsLineAnchor(anchor) && !LineAnchorHolds(anchor, ctx, pos)) ||
            !StartTestsHold(ctx, pos)) {
            --pos;
            continue;
        }
        int resume = pos;
        if (hasLeadingLoop && !LeadingLoopFits(ctx, pos, resume)) {
            pos = resume;
            continue;
        }
        return RequiredFitsBackward(ctx, pos) ? pos : -1;
    }
}

int CSearchPlan::NextLeadPair(const CMatchContext& ctx, int pos) const {
    if (!backward) {
        // Both bytes lie after the start, the later one still inside the text.
        const long long from = static_cast<long long>(pos) + leadLowAt;
        const int to = ctx.textLength - leadDistance;
        if (from >= to) {
            return -1;
        }
        const int found = leadPair.FindForward(ctx.text, static_cast<int>(from), to);
        return found >= 0 ? found - leadLowAt : -1;
    }
    // Both bytes lie before the start.
    const long long to = static_cast<long long>(pos) + leadLowAt + 1;
    if (to <= 0) {
        return -1;
    }
    const int found = leadPair.FindBackward(ctx.text, 0, static_cast<int>(to));
    return found >= 0 ? found - leadLowAt : -1;
}

bool CSearchPlan::RequiredFitsForward(CMatchContext& ctx, int pos) const {
    if (required.empty() || !ctx.attemptFailed) {
        return true;
    }
    // The required bytes lie at or after `from` in any match starting at `pos`.
    const long long wanted = static_cast<long long>(pos) + requiredOffset;
    if (wanted > ctx.textLength) {
        return false;
    }
    const int from = static_cast<int>(wanted);
    if (ctx.requiredSearchedFrom >= 0 && ctx.requiredSearchedFrom <= from) {
        // The last look found the first occurrence at or after a point no later than `from`.
        if (ctx.requiredFoundAt < 0) {
            return false;
        }
        if (ctx.requiredFoundAt >= from) {
            return true;
        }
    }
    ctx.requiredSearchedFrom = from;
    ctx.requiredFoundAt = requiredScan.FindForward(ctx.text, from, ctx.textLength);
    return ctx.requiredFoundAt >= 0;
}

bool CSearchPlan::RequiredFitsBackward(CMatchContext& ctx, int pos) const {
    if (required.empty() || !ctx.attemptFailed) {
        return true;
    }
    // The required bytes end at or before `upTo` in any match ending (right to left: starting)
    // at `pos`.
    const int upTo = pos - requiredOffset;
    if (upTo < 0) {
        return false;
    }
    if (ctx.requiredSearchedFrom >= 0 && ctx.requiredSearchedFrom >= upTo) {
        // The last look found the last occurrence ending at or before a point no earlier than
        // `upTo`.
        if (ctx.requiredFoundAt < 0) {
            return false;
        }
        if (ctx.requiredFoundAt <= upTo) {
            return true;
        }
    }
    ctx.requiredSearchedFrom = upTo;
    ctx.requiredFoundAt = requiredScan.FindBackward(ctx.text, 0, upTo);
    return ctx.requiredFoundAt >= 0;
}

bool CSearchPlan::StartTestsHold(const CMatchContext& ctx, int pos) const {
    for (int i = 0; i < startTestCount; ++i) {
        const StartTest& test = startTests[i];
        if (CAnchorNode::Holds(test.kind, ctx.text, ctx.textLength, pos) != (test.positive != 0)) {
            return false;
        }
    }
    return true;
}

int CSearchPlan::NextFittingPair(const CMatchContext& ctx, int pos) const {
    const auto* text = reinterpret_cast<const unsigned char*>(ctx.text);
    const int length = ctx.textLength;
    if (!backward) {
        if (pos == 0 && length > 0 && outsideEdge && firstBytes.Contains(ctx.text[0])) {
            return 0;
        }
        for (int at = pos > 0 ? pos : 1; at < length; ++at) {
            if (firstBytes.Contains(text[at]) && outsideBytes.Contains(text[at - 1])) {
                return at;
            }
        }
        return -1;
    }
    if (pos == length && length > 0 && outsideEdge && firstBytes.Contains(ctx.text[length - 1])) {
        return length;
    }
    for (int at = pos < length ? pos : length - 1; at > 0; --at) {
        if (firstBytes.Contains(text[at - 1]) && outsideBytes.Contains(text[at])) {
            return at;
        }
    }
    return -1;
}

bool CSearchPlan::LeadingLoopFits(const CMatchContext& ctx, int pos, int& resume) const {
    const auto* text = reinterpret_cast<const unsigned char*>(ctx.text);
    const int length = ctx.textLength;
    const int step = backward ? -1 : 1;
    // Bytes the loop may take from `pos`, and where the run of `loopBytes` ends.
    const int room = backward ? pos : length - pos;
    const int limit = room < loopMaximum ? room : loopMaximum;
    int taken = 0;
    if (!backward) {
        while (taken < limit && loopBytes.Contains(text[pos + taken])) {
            ++taken;
        }
    } else {
        while (taken < limit && loopBytes.Contains(text[pos - 1 - taken])) {
            ++taken;
        }
    }
    const int runEnd = pos + step * taken;
    const bool atEdge = taken == room;
    if (taken >= loopMinimum && !atEdge &&
        afterLoopBytes.Contains(text[backward ? runEnd - 1 : runEnd])) {
        return true;
    }
    // The run ended on a byte the loop cannot take (or at the text's edge): a start inside the
    // run gets the same end, so it fails the same way. A run cut short by the maximum proves
    // nothing about the next start.
    const bool endedByByte = taken < loopMaximum || atEdge;
    resume = endedByByte && taken > 0 ? runEnd : pos + step;
    return false;
}

int CSearchPlan::NextAfterLoop(const CMatchContext& ctx, int pos) const {
    const auto* text = reinterpret_cast<const unsigned char*>(ctx.text);
    const int length = ctx.textLength;
    if (!backward) {
        // The run from `pos`; when it is long enough and followed by a fitting byte, `pos` is a
        // candidate itself.
        int runEnd = pos;
        while (runEnd < length && loopBytes.Contains(text[runEnd])) {
            ++runEnd;
        }
        if (runEnd - pos >= loopMinimum && runEnd < length &&
            afterLoopBytes.Contains(text[runEnd])) {
            return pos;
        }
        // Otherwise a candidate lies before a later following byte, at the start of the run
        // that ends there (no earlier than `pos`).
        for (int after = afterLoopScan.FindForward(ctx.text, runEnd, length); after >= 0;
             after = afterLoopScan.FindForward(ctx.text, after + 1, length)) {
            int runStart = after;
            while (runStart > pos && loopBytes.Contains(text[runStart - 1])) {
                --runStart;
            }
            if (after - runStart >= loopMinimum) {
                return runStart;
            }
        }
        return -1;
    }
    int runEnd = pos;
    while (runEnd > 0 && loopBytes.Contains(text[runEnd - 1])) {
        --runEnd;
    }
    if (pos - runEnd >= loopMinimum && runEnd > 0 && afterLoopBytes.Contains(text[runEnd - 1])) {
        return pos;
    }
    for (int after = afterLoopScan.FindBackward(ctx.text, 0, runEnd); after >= 0;
         after = afterLoopScan.FindBackward(ctx.text, 0, after)) {
        int runStart = after + 1;
        while (runStart < pos && loopBytes.Contains(text[runStart])) {
            ++runStart;
        }
        if (runStart - (after + 1) >= loopMinimum) {
            return runStart;
        }
    }
    return -1;
}

int CSearchPlan::AfterFailedAttempt(const CMatchContext& ctx, int failedAt) const {
    const auto* text = reinterpret_cast<const unsigned char*>(ctx.text);
    int at = failedAt;
    if (!backward) {
        while (at < ctx.textLength && leadingRunBytes.Contains(text[at])) {
            ++at;
        }
        return at + 1;
    }
    while (at > 0 && leadingRunBytes.Contains(text[at - 1])) {
        --at;
    }
    return at - 1;
}
