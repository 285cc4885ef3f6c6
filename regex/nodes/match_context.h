#pragma once

#include <cstdint>

#include "regex/base/buffer.h"

/// Layout of a capture record: four consecutive ints of `captureStack`, starting at an offset
/// that is a multiple of four.
enum CaptureField : int {
    kCaptureGroup = 0,  ///< group number
    kCaptureBegin = 1,  ///< position where the opening mark matched
    kCaptureEnd = 2,    ///< position where the closing mark matched; -1 while open
    /// 0, or minus the number of re-entries (by recursion) whose inner pass is still open
    kCaptureNesting = 3,
};

/// Number of ints in one capture record.
constexpr int kCaptureRecordSize = 4;

/// The per-search state that every node reads and changes.
///
/// The driver fills `text`, `textLength`, `pos` and `searchStart` and resets the stacks before
/// each attempt. Nodes pop only what they pushed themselves. Records in `captureStack` are
/// dropped by cutting the stack back to a saved height without touching `captureIndex`, so
/// `captureIndex` is only a hint: always read a group's latest record through `FindCapture`.
class CMatchContext {
public:
    /// Last-in, first-out stack of what each node's `MatchNext` needs to resume or undo.
    CBuf<int> backtrackStack;
    /// Capture records, four ints each (see `CaptureField`).
    CBuf<int> captureStack;
    /// Per group number: offset in `captureStack` of the group's latest record, or -1.
    CBuf<int> captureIndex;
    /// Current position in the text, 0 to `textLength`.
    int pos = 0;
    /// Position at which the current search began (read by `CSearchStartNode`).
    int searchStart = 0;
    /// The subject text; not owned.
    const char* text = nullptr;
    /// Length of the subject text in bytes.
    int textLength = 0;
    /// Number of recursion calls (`CCallNode`) now active on the C++ stack.
    int callDepth = 0;
    /// Address of the frame of the outermost active recursion call; set when `callDepth`
    /// goes from 0 to 1, used to measure the stack that nested calls consume.
    std::uintptr_t callStackBase = 0;

    CMatchContext() = default;
    CMatchContext(const CMatchContext&) = delete;
    CMatchContext& operator=(const CMatchContext&) = delete;

    /// Offset in `captureStack` of the latest record of `group`, or -1 when it has none.
    int FindCapture(int group) const;

    /// Pointer to the four ints of the record at `offset` (a valid record offset).
    int* CaptureRecord(int offset) { return captureStack.ItemPtr(offset); }
    const int* CaptureRecord(int offset) const { return captureStack.ItemPtr(offset); }

    /// Appends the record (group, begin, end, nesting) and returns its offset.
    int PushCapture(int group, int begin, int end, int nesting);
};

/// The latest record of group `group` in `ctx`: its offset in `captureStack`, or -1.
inline int FindCapture(const CMatchContext& ctx, int group) {
    return ctx.FindCapture(group);
}
