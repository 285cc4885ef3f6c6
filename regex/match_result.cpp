#include "regex/match_result.h"

#include <climits>
#include <utility>

#include "regex/nodes/match_context.h"

CMatchResult::CMatchResult(const CMatchContext* context, int maxGroup) {
    Assign(context, maxGroup);
}

void CMatchResult::Assign(const CMatchContext* context, int maxGroup) {
    SetCount(0);
    if (context == nullptr) {
        return;
    }
    if (maxGroup < 0) {
        maxGroup = 0;
    }
    EnsureIndex(2 * maxGroup + 3, -1);
    *ItemPtr(0) = 1;
    *ItemPtr(1) = maxGroup;
    for (int group = 0; group <= maxGroup; ++group) {
        // A negative hint means the group has no record at all; otherwise the latest surviving
        // record is found by walking down from the hint.
        if (context->captureIndex.GetAt(group, -1) < 0) {
            continue;
        }
        int offset = FindCapture(*context, group);
        if (offset < 0) {
            continue;
        }
        const int* record = context->CaptureRecord(offset);
        int begin = record[kCaptureBegin];
        int end = record[kCaptureEnd];
        // A record that is still open describes no span; the group then reads as not taken.
        if (begin < 0 || end < 0) {
            continue;
        }
        // Right-to-left groups hold their right end in `begin`.
        *ItemPtr(2 * group + 2) = begin < end ? begin : end;
        *ItemPtr(2 * group + 3) = begin < end ? end : begin;
    }
}

CMatchResult::CMatchResult(const CMatchResult& other) : CBuf<int>() {
    *this = other;
}

CMatchResult& CMatchResult::operator=(const CMatchResult& other) {
    if (this == &other) {
        return *this;
    }
    SetCount(0);
    if (other.Count() > 0) {
        Append(other.data, other.Count(), 0);
    }
    return *this;
}

CMatchResult::CMatchResult(CMatchResult&& other) noexcept : CBuf<int>() {
    *this = static_cast<CMatchResult&&>(other);
}

CMatchResult& CMatchResult::operator=(CMatchResult&& other) noexcept {
    if (this != &other) {
        std::swap(block, other.block);
        std::swap(capacity, other.capacity);
        std::swap(data, other.data);
        std::swap(count, other.count);
    }
    return *this;
}

int CMatchResult::StartIndex(int group) {
    if (group < 0 || group > (INT_MAX - 3) / 2) {
        return -1;
    }
    return 2 * group + 2;
}
