#pragma once

#include <cstdint>
#include <vector>

#include "regex/base/buffer.h"
#include "regex/nodes/memo_table.h"

class CNode;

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

    /// Steps the current attempt may still take (see `CWorkLimits`); below zero once its budget
    /// is spent. Outside the search driver, as when nodes are matched directly, there is no limit.
    std::int64_t stepsLeft = INT64_MAX;
    /// Most steps of one attempt, set by `Prepare` from the regex's limits.
    std::int64_t attemptStepLimit = INT64_MAX;
    /// Steps that the searches since the last `Prepare` may still take, attempts in progress
    /// not counted.
    std::int64_t searchStepsLeft = INT64_MAX;
    /// Set when an attempt ran out of steps: the search stopped without deciding whether the
    /// text holds a match. Cleared by `Prepare`.
    bool workLimitReached = false;
    /// Steps the attempts since the last `Prepare` have taken.
    std::int64_t stepsTaken = 0;

    /// Where the search driver last looked for the bytes every match requires (see
    /// `CSearchPlan`): the position it searched from, -1 when not yet; and what it found there
    /// (the start of the bytes left to right, their end right to left), -1 when nothing.
    int requiredSearchedFrom = -1;
    int requiredFoundAt = -1;
    /// Set once an attempt of the searches since `Prepare` has failed; only then does the
    /// driver look ahead for the required bytes, so a search whose first attempt succeeds never
    /// scans the rest of the text for them.
    bool attemptFailed = false;

    /// Remembered failures (see regex/nodes/memo.h): while `memoActive` is set, the bit of
    /// (`row`, `pos`) in `memoTable` records that the state of row `row` at `pos` has failed and
    /// will fail again. Set up by the search driver, cleared by `Prepare`.
    bool memoActive = false;
    /// Set when the pattern cannot remember.
    bool memoRefused = false;
    CMemoTable memoTable;
    /// The phase of the remembering loop whose pass is running (see regex/nodes/memo.h):
    /// 0 to n-1 for mandatory pass n, `kMemoTakeMode` while an optional pass looks for its first
    /// way, and the loop's last mode index while an optional pass is reworked.
    int memoMode = 0;
    /// Where the running optional pass began; -2 during mandatory passes.
    int memoPassStart = -2;
    /// The item a sequence is about to run, and the first row of that item's loop-end marks.
    const CNode* memoItem = nullptr;
    int memoItemRow = -1;
    int memoItemTailRow = -1;
    bool memoItemConsult = false;
    int memoItemPassStart = -2;

    bool MemoTest(int row, int position) const { return memoTable.Test(row, position); }
    void MemoSet(int row, int position) { memoTable.Set(row, position); }

    /// Per one-byte loop that remembers: the last run of its bytes it scanned, from `first`
    /// to `end` (exclusive in the loop's direction), so that a loop starting inside that run
    /// finds its end at once.
    struct ByteRun {
        int first = -1;
        int end = -1;
        /// The earliest start inside the run where the loop, in the row `failedRow` of its
        /// sequence item, failed with every end; -1 when none. A later start in the same run
        /// has only ends the failed one had.
        int failedAt = -1;
        int failedRow = -1;
    };
    std::vector<ByteRun> memoRuns;

    /// The group spans of the straight matcher's last attempt (see regex/direct_match.h).
    std::vector<int> directSpans;
    /// The last whole runs the straight matcher's loops scanned since the last `Prepare`: the
    /// bytes from `first` to `end` (exclusive in the loop's direction) are all the loop's and
    /// the run stops at `end`. A later attempt whose loop starts inside the run knows its end
    /// at once, so that attempts starting close together do not read one long run each.
    struct DirectRun {
        const void* item = nullptr;
        int first = -1;
        int end = -1;
    };
    static constexpr int kDirectRunSlots = 4;
    DirectRun directRuns[kDirectRunSlots];
    /// Attempts the straight matcher gave up since the last `Prepare`; past a few, the
    /// searches leave it aside, so that the work it wasted stays bounded.
    int directGiveUps = 0;

    /// The first position from `from` to `to` (inclusive, either order of scan given by
    /// `step`) whose bit in `row` is set, or -1.
    int MemoFindFirst(int row, int from, int to, int step) const {
        return memoTable.FindFirst(row, from, to, step);
    }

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

    /// Whether the searches since the last `Prepare` stopped because they used up their work
    /// limit (`CWorkLimits`). A search that stopped reported no match without deciding whether
    /// there is one; every later search reports no match until the next `Prepare`.
    bool WorkLimitReached() const { return workLimitReached; }

    /// Takes one step of the work budget. Returns false once the budget is spent; the caller
    /// then fails as a node that does not match, so the attempt unwinds at once (the driver
    /// discards its outcome).
    bool TakeStep() {
        if (--stepsLeft >= 0) {
            return true;
        }
        workLimitReached = true;
        return false;
    }
    /// Takes `count` steps at once, for a loop that did that much work without calls into
    /// other nodes. Returns false once the budget is spent, as `TakeStep`.
    bool TakeSteps(std::int64_t count) {
        stepsLeft -= count;
        if (stepsLeft >= 0) {
            return true;
        }
        workLimitReached = true;
        return false;
    }
};

/// The latest record of group `group` in `ctx`: its offset in `captureStack`, or -1.
inline int FindCapture(const CMatchContext& ctx, int group) {
    return ctx.FindCapture(group);
}
