#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "regex/byte_scan.h"

/// Finds the next place where one of a few literals starts, such as the names of an
/// alternation. Scanning for the first bytes alone is no help when they are the lead bytes of
/// UTF-8 characters that begin nearly every character of a Chinese or Russian text; this tests
/// two byte pairs of each position against tables of the pairs the literals hold there (the
/// first two bytes, and the last two within the shortest literal), and compares the literals
/// only where both fit. Where the first bytes are common, the pair at the end of the window is
/// read first and tells how far the scan may move on (the multi-pattern shift of Wu and Manber).
class CLiteralSetScan {
public:
    /// Most literals scanned for: beyond that the pair tables rule out too little.
    static constexpr int kMostLiterals = 32;

    /// Scans for `literals` from now on; false (and scans for nothing) when there are none, more
    /// than `kMostLiterals`, or one shorter than two bytes.
    bool Assign(const std::vector<std::string>& literals);
    bool Empty() const { return literals.empty(); }
    /// The literals kept: none of them begins with another.
    const std::vector<std::string>& Literals() const { return literals; }

    /// Start of the first occurrence of a literal lying wholly within `from` .. `to` - 1, or -1.
    int FindForward(const char* text, int from, int to) const;

private:
    /// Whether a literal lies at `at`, with `room` bytes of text from there.
    bool AnyLiesAt(const char* at, int room) const;
    static unsigned PairAt(const unsigned char* at) { return at[0] | (at[1] << 8); }
    static bool Has(const std::vector<std::uint64_t>& table, unsigned pair) {
        return ((table[pair >> 6] >> (pair & 63)) & 1) != 0;
    }

    std::vector<std::string> literals;
    /// Length of the shortest literal.
    int shortest = 0;
    /// Bits of the pairs the literals begin with, and of the pairs at `lateAt`.
    std::vector<std::uint64_t> leadPairs;
    std::vector<std::uint64_t> latePairs;
    int lateAt = 0;
    /// Per byte pair: how far the scan may move on when the pair lies `lateAt` bytes after the
    /// position tried, since no literal holds it closer to its window's end (0 when one ends
    /// its window with it).
    std::vector<std::uint8_t> shifts;
    /// Set when the first bytes are few ASCII bytes: scanning for them first skips most of an
    /// ordinary text many bytes at a time.
    bool scanFirstBytes = false;
    CByteScan firstBytes;
};
