#include "regex/nodes/capture_node.h"

#include "regex/nodes/match_context.h"

int CCaptureNode::Match(CMatchContext& ctx) const {
    if (group < 0) {
        return 0;
    }
    if (!closing) {
        ctx.captureIndex.EnsureIndex(group, -1);
        const int found = ctx.FindCapture(group);
        if (found >= 0) {
            int* record = ctx.CaptureRecord(found);
            if (record[kCaptureEnd] < 0) {
                // The group is open and entered again (recursion): count the re-entry.
                --record[kCaptureNesting];
                return 1;
            }
        }
        *ctx.captureIndex.ItemPtr(group) = ctx.PushCapture(group, ctx.pos, -1, 0);
        return 1;
    }
    const int found = ctx.FindCapture(group);
    if (found < 0) {
        return 1;
    }
    int* record = ctx.CaptureRecord(found);
    if (record[kCaptureNesting] < 0) {
        // An inner pass of a re-entered group is closing.
        ++record[kCaptureNesting];
        return 1;
    }
    record[kCaptureEnd] = ctx.pos;
    return 1;
}

int CCaptureNode::MatchNext(CMatchContext& ctx) const {
    const int found = ctx.FindCapture(group);
    if (found < 0) {
        return 0;
    }
    int* record = ctx.CaptureRecord(found);
    if (!closing) {
        if (record[kCaptureNesting] < 0) {
            ++record[kCaptureNesting];
            return 0;
        }
        // This mark pushed the record, which is now the top one: drop it and point the hint at
        // the group's previous record, if any.
        ctx.captureStack.SetCount(ctx.captureStack.Count() - kCaptureRecordSize);
        *ctx.captureIndex.ItemPtr(group) = ctx.FindCapture(group);
        return 0;
    }
    if (record[kCaptureEnd] >= 0) {
        record[kCaptureEnd] = -1;
        record[kCaptureNesting] = 0;
    } else {
        --record[kCaptureNesting];
    }
    return 0;
}
