#include "regex/nodes/match_context.h"

int CMatchContext::FindCapture(int group) const {
    if (group < 0) {
        return -1;
    }
    int k = captureIndex.GetAt(group, -1);
    // The hint goes stale when a node cuts captureStack back; no record of the group lies
    // above it, so a downward scan from the hint (or from the top) finds the latest one.
    const int count = captureStack.Count();
    if (k >= count) {
        k = count - kCaptureRecordSize;
    }
    const int* records = captureStack.data;
    while (k >= 0) {
        if (records[k + kCaptureGroup] == group) {
            return k;
        }
        k -= kCaptureRecordSize;
    }
    return -1;
}

int CMatchContext::PushCapture(int group, int begin, int end, int nesting) {
    const int offset = captureStack.Count();
    const int record[kCaptureRecordSize] = {group, begin, end, nesting};
    captureStack.Append(record, kCaptureRecordSize, 0);
    return offset;
}
