// Capacity growth near the largest int: a buffer's counts are ints, so growth must never
// overflow them, and a buffer that cannot grow any further stops the program instead of
// writing past its block.

#include "regex/base/growth.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

TEST(Growth, CapacitiesNearTheLargestIntDoNotOverflow) {
    EXPECT_EQ(regex_growth::PushCapacity(0), 8);
    EXPECT_EQ(regex_growth::PushCapacity(1 << 29), 1 << 30);
    EXPECT_EQ(regex_growth::PushCapacity(1 << 30), INT_MAX);
    EXPECT_EQ(regex_growth::PushCapacity(INT_MAX - 7), INT_MAX);

    EXPECT_EQ(regex_growth::CapacityFor(1 << 30, (1 << 30) + 1), INT_MAX);
    EXPECT_EQ(regex_growth::CapacityFor(8, INT_MAX - 3), INT_MAX);
    EXPECT_EQ(regex_growth::CapacityFor(8, INT_MAX), INT_MAX);
    EXPECT_EQ(regex_growth::CapacityFor(8, 30), 40);
}

TEST(GrowthDeathTest, ABufferThatCannotGrowStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(regex_growth::PushCapacity(INT_MAX), "out of memory");
    EXPECT_DEATH(regex_growth::CapacityFor(8, std::int64_t{INT_MAX} + 1), "out of memory");
}

}  // namespace
