/*
 * Checks only that the test binary builds and runs; its single test always passes.
 */
#include <gtest/gtest.h>

TEST(Build, Smoke) { SUCCEED(); }
