/*
 * Checks capture records on CMatchContext: each push appends four ints, so records start at
 * offsets 0, 4, 8 and so on. FindCapture turns a group's hint in captureIndex into the offset of
 * that group's nearest record at or below the hint, or -1.
 */
#include <gtest/gtest.h>

#include "tests/regex/nodes/graph_runner.h"

using namespace graph_test;

namespace {

TEST(MatchContext, FindCaptureScansDownFromAStaleHint) {
    // Records at offsets 0, 4, 8, 12: groups 0, 1, 2, 1.
    CMatchContext ctx;
    // Makes slots 0 to 3, all -1, before any record is pushed; the loop sets the hints by hand.
    ctx.captureIndex.EnsureIndex(3, -1);
    ctx.PushCapture(0, 0, -1, 0);
    ctx.PushCapture(1, 0, 1, 0);
    ctx.PushCapture(2, 1, 2, 0);
    ctx.PushCapture(1, 2, -1, 0);
    struct Case {
        const char* name;
        int group;
        int hint;
        int expected;
    };
    const std::vector<Case> cases = {
        {"hint on the record", 2, 8, 8},
        {"hint past the top, as after a cut", 1, 40, 12},
        {"hint at the top, as after a cut", 2, 16, 8},
        {"hint on another group's record", 1, 8, 4},
        {"no record below the hint", 3, 12, -1},
        {"negative hint", 2, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *ctx.captureIndex.ItemPtr(c.group) = c.hint;
        EXPECT_EQ(ctx.FindCapture(c.group), c.expected);
        // The free FindCapture must give the same offset as the member.
        EXPECT_EQ(FindCapture(ctx, c.group), c.expected);
    }
    EXPECT_EQ(ctx.FindCapture(4), -1);   // no slot
    EXPECT_EQ(ctx.FindCapture(-1), -1);  // unresolved group
    // With the stack emptied, a hint of 12 lies past every record, so the downward scan finds
    // none.
    ctx.captureStack.SetCount(0);
    *ctx.captureIndex.ItemPtr(1) = 12;
    EXPECT_EQ(ctx.FindCapture(1), -1);
}

TEST(MatchContext, RecordsAreFourIntsAtMultiplesOfFour) {
    CMatchContext ctx;
    EXPECT_EQ(ctx.PushCapture(0, 5, -1, 0), 0);
    EXPECT_EQ(ctx.PushCapture(3, 6, 9, -2), 4);
    const int* record = ctx.CaptureRecord(4);
    EXPECT_EQ(record[kCaptureGroup], 3);
    EXPECT_EQ(record[kCaptureBegin], 6);
    EXPECT_EQ(record[kCaptureEnd], 9);
    EXPECT_EQ(record[kCaptureNesting], -2);
    EXPECT_EQ(ctx.captureStack.Count(), 2 * kCaptureRecordSize);
}

}  // namespace
