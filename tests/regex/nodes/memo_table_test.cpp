// The table of remembered failures (regex/nodes/memo_table.h): what it answers after bits are
// set, and after it is emptied for the next search, whether it keeps its size or not.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "regex/nodes/memo_table.h"

namespace {

using Bit = std::pair<std::int64_t, int>;

/// FindFirst as the nearest set bit of the row in the scan's direction.
int FirstSet(const std::set<Bit>& bits, std::int64_t row, int from, int to, int step) {
    if (step > 0) {
        const auto found = bits.lower_bound({row, from});
        return found != bits.end() && found->first == row && found->second <= to ? found->second
                                                                                 : -1;
    }
    auto after = bits.upper_bound({row, from});
    if (after == bits.begin()) {
        return -1;
    }
    --after;
    return after->first == row && after->second >= to ? after->second : -1;
}

/// Sets `count` random bits in `table`, checks every answer against the bits, and returns them.
std::set<Bit> SetAndCheck(CMemoTable& table, std::mt19937& random, std::int64_t rows, int positions,
                          int count, const std::string& what) {
    std::set<Bit> bits;
    for (int i = 0; i < count; ++i) {
        const Bit bit{static_cast<std::int64_t>(random() % rows),
                      static_cast<int>(random() % positions)};
        table.Set(bit.first, bit.second);
        bits.insert(bit);
    }
    for (const Bit& bit : bits) {
        EXPECT_TRUE(table.Test(bit.first, bit.second)) << what;
    }
    for (int query = 0; query < 200; ++query) {
        const auto row = static_cast<std::int64_t>(random() % rows);
        const int a = static_cast<int>(random() % positions);
        const int b = static_cast<int>(random() % positions);
        const int low = std::min(a, b);
        const int high = std::max(a, b);
        EXPECT_EQ(table.FindFirst(row, low, high, 1), FirstSet(bits, row, low, high, 1))
            << what << " forward row " << row << " from " << low << " to " << high;
        EXPECT_EQ(table.FindFirst(row, high, low, -1), FirstSet(bits, row, high, low, -1))
            << what << " backward row " << row << " from " << high << " to " << low;
    }
    return bits;
}

struct TableShape {
    const char* name;
    std::int64_t rows;
    int positions;
    /// Bits set per round: a few pages only, or many.
    int bits;
};

class MemoTableShapes : public ::testing::TestWithParam<TableShape> {};

TEST_P(MemoTableShapes, AnswersFromTheBitsOfTheCurrentSearchOnly) {
    const TableShape& shape = GetParam();
    std::mt19937 random(static_cast<unsigned>(shape.rows * 31 + shape.positions));
    CMemoTable table;
    std::set<Bit> previous;
    // Each round empties the table at the same size, so the emptying reuses the index; the
    // last round changes the size, which builds it anew.
    for (int round = 0; round < 4; ++round) {
        const int positions = round < 3 ? shape.positions : shape.positions / 2 + 1;
        table.Reset(shape.rows, positions);
        const std::string what = std::string(shape.name) + " round " + std::to_string(round);
        for (const Bit& bit : previous) {
            if (bit.second < positions) {
                EXPECT_FALSE(table.Test(bit.first, bit.second)) << what << ": a bit survived";
                EXPECT_EQ(table.FindFirst(bit.first, bit.second, bit.second, 1), -1) << what;
            }
        }
        EXPECT_EQ(table.FindFirst(0, 0, positions - 1, 1), -1) << what << ": empty table";
        previous = SetAndCheck(table, random, shape.rows, positions, shape.bits, what);
    }
}

INSTANTIATE_TEST_SUITE_P(
    MemoTable, MemoTableShapes,
    ::testing::Values(TableShape{"OnePage", 3, 100, 20},
                      TableShape{"FewPagesOfALongText", 4, 1 << 20, 6},
                      TableShape{"ManyPagesOfALongText", 2, 1 << 18, 400},
                      TableShape{"PagesAtBothEnds", 1, 5 * CMemoTable::kPageBits + 7, 3},
                      // More rows times pages than the direct index holds: the hash table.
                      TableShape{"HashedPages", 600, 1 << 23, 50}),
    [](const ::testing::TestParamInfo<TableShape>& info) { return info.param.name; });

TEST(MemoTable, FindsBitsOnlyInTheColumnsOfItsPagesWhicheverRowMadeThem) {
    CMemoTable table;
    const int page = CMemoTable::kPageBits;
    table.Reset(3, 10 * page);
    table.Set(0, 2 * page + 5);
    table.Set(2, 7 * page);
    // Row 1 has no page, though the columns of the other rows' pages are searched in it.
    EXPECT_EQ(table.FindFirst(1, 0, 10 * page - 1, 1), -1);
    EXPECT_EQ(table.FindFirst(0, 0, 10 * page - 1, 1), 2 * page + 5);
    EXPECT_EQ(table.FindFirst(0, 10 * page - 1, 0, -1), 2 * page + 5);
    EXPECT_EQ(table.FindFirst(2, 0, 10 * page - 1, 1), 7 * page);
    EXPECT_EQ(table.FindFirst(2, 7 * page - 1, 0, -1), -1);
    EXPECT_EQ(table.FindFirst(2, 7 * page, 7 * page, -1), 7 * page);
    EXPECT_EQ(table.FindFirst(0, 2 * page + 6, 7 * page, 1), -1);
}

}  // namespace
