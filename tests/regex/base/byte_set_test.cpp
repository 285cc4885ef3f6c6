// Byte sets (regex/base/byte_set.h) and the tables laid out from them: each operation against a
// reading of the 256 values one by one.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "regex/base/byte_set.h"
#include "regex/base/byte_table.h"
#include "regex/byte_scan.h"

namespace {

/// A set and the same members as 256 flags.
struct Members {
    CByteSet set;
    std::vector<bool> flags = std::vector<bool>(256, false);

    void Add(int byte) {
        set.Add(static_cast<unsigned char>(byte));
        flags[static_cast<size_t>(byte)] = true;
    }
};

void ExpectSameMembers(const Members& m, const char* what) {
    int count = 0;
    int lowest = -1;
    int highest = -1;
    std::vector<unsigned char> listed;
    for (int b = 0; b < 256; ++b) {
        ASSERT_EQ(m.set.Contains(static_cast<unsigned char>(b)), m.flags[static_cast<size_t>(b)])
            << what << " byte " << b;
        if (m.flags[static_cast<size_t>(b)]) {
            ++count;
            lowest = lowest < 0 ? b : lowest;
            highest = b;
            listed.push_back(static_cast<unsigned char>(b));
        }
    }
    EXPECT_EQ(m.set.Count(), count) << what;
    EXPECT_EQ(m.set.Lowest(), lowest) << what;
    EXPECT_EQ(m.set.Highest(), highest) << what;
    unsigned char out[256] = {};
    const int written = m.set.Members(out, 3);
    ASSERT_EQ(written, std::min(count, 3)) << what;
    for (int i = 0; i < written; ++i) {
        EXPECT_EQ(out[i], listed[static_cast<size_t>(i)]) << what;
    }
    // A scan is vector-testable for up to three members or one run of consecutive values,
    // whether told from the set or from a scan built for it.
    const bool run = count > 0 && highest - lowest + 1 == count;
    CByteScan scan;
    scan.Assign(m.set);
    EXPECT_EQ(CByteScan::VectorTestable(m.set), count <= 3 || run) << what;
    EXPECT_EQ(scan.VectorTestable(), CByteScan::VectorTestable(m.set)) << what;
    CByteTable table;
    table.Assign(m.set);
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(table.Contains(static_cast<unsigned char>(b)), m.flags[static_cast<size_t>(b)])
            << what << " table byte " << b;
    }
}

struct RangeCase {
    int low;
    int high;
};

TEST(ByteSet, RangesHoldExactlyTheirValues) {
    // Ranges inside one word, across word edges, whole words, the ends and empty ones.
    const RangeCase cases[] = {{'a', 'z'}, {'0', '9'}, {0, 0},     {255, 255}, {0, 255},
                               {60, 70},   {63, 64},   {64, 127},  {0, 63},    {100, 200},
                               {127, 128}, {191, 192}, {'z', 'a'}, {5, 4}};
    for (const RangeCase& c : cases) {
        Members m;
        m.set.AddRange(c.low, c.high);
        for (int b = c.low; b <= c.high; ++b) {
            m.flags[static_cast<size_t>(b)] = true;
        }
        ExpectSameMembers(
            m, ("range " + std::to_string(c.low) + "-" + std::to_string(c.high)).c_str());
    }
    Members joined;
    joined.set.AddRange('a', 'z');
    joined.set.AddRange('A', 'Z');
    for (int b = 'a'; b <= 'z'; ++b) {
        joined.flags[static_cast<size_t>(b)] = true;
        joined.flags[static_cast<size_t>(b - 32)] = true;
    }
    ExpectSameMembers(joined, "two ranges");
}

TEST(ByteSet, RandomSetsCountListAndBoundTheirMembers) {
    std::mt19937 random(2909);
    for (int round = 0; round < 300; ++round) {
        Members m;
        const int wanted = static_cast<int>(random() % (round % 3 == 0 ? 5 : 256));
        for (int i = 0; i < wanted; ++i) {
            m.Add(static_cast<int>(random() % 256));
        }
        ExpectSameMembers(m, ("round " + std::to_string(round)).c_str());
        Members complement;
        complement.set = m.set.Complement();
        for (int b = 0; b < 256; ++b) {
            complement.flags[static_cast<size_t>(b)] = !m.flags[static_cast<size_t>(b)];
        }
        ExpectSameMembers(complement, ("complement of round " + std::to_string(round)).c_str());
    }
}

}  // namespace
