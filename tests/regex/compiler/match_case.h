#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "match_helpers.h"

/// One row of a match table: the first match of `pattern` (with `flags`) in `text`, written as
/// match_helpers describes it.
struct MatchCase {
    std::string pattern;
    int flags;
    std::string text;
    const char* expected;
};

inline void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << "/" << c.pattern << "/ flags 0x" << std::hex << c.flags << std::dec << " on \"" << c.text
        << "\"";
}

/// Runs the rows of a table given to INSTANTIATE_TEST_SUITE_P.
class MatchTableTest : public testing::TestWithParam<MatchCase> {};
