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

int CMatchContext::MemoFindFirst(int row, int from, int to, int step) const {
    const std::int64_t base = static_cast<std::int64_t>(row) * memoStride;
    std::int64_t at = base + from;
    const std::int64_t last = base + to;
    if (step > 0) {
        while (at <= last) {
            const std::uint64_t word = memoBits[static_cast<std::size_t>(at >> 6)] >> (at & 63);
            if (word != 0) {
                const std::int64_t found = at + __builtin_ctzll(word);
                return found <= last ? static_cast<int>(found - base) : -1;
            }
            at = (at | 63) + 1;
        }
        return -1;
    }
    while (at >= last) {
        const int shift = 63 - static_cast<int>(at & 63);
        const std::uint64_t word = memoBits[static_cast<std::size_t>(at >> 6)] << shift;
        if (word != 0) {
            const std::int64_t found = at - __builtin_clzll(word);
            return found >= last ? static_cast<int>(found - base) : -1;
        }
        at = (at & ~std::int64_t{63}) - 1;
    }
    return -1;
}
