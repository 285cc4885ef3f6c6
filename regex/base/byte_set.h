#pragma once

#include <bit>
#include <cstdint>

/// A set of byte values: 256 bits, so that sets are cheap to copy, join and compare.
class CByteSet {
public:
    void Add(unsigned char byte) { words[byte >> 6] |= std::uint64_t{1} << (byte & 63); }
    bool Contains(unsigned char byte) const { return ((words[byte >> 6] >> (byte & 63)) & 1) != 0; }
    bool Contains(char byte) const { return Contains(static_cast<unsigned char>(byte)); }

    /// Adds every member of `other`.
    void AddAll(const CByteSet& other) {
        for (int i = 0; i < 4; ++i) {
            words[i] |= other.words[i];
        }
    }
    /// Whether a byte belongs to both sets.
    bool Intersects(const CByteSet& other) const {
        return ((words[0] & other.words[0]) | (words[1] & other.words[1]) |
                (words[2] & other.words[2]) | (words[3] & other.words[3])) != 0;
    }
    /// The bytes that are not members.
    CByteSet Complement() const {
        CByteSet other;
        for (int i = 0; i < 4; ++i) {
            other.words[i] = ~words[i];
        }
        return other;
    }
    /// Calls `visit` with each member in increasing order.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (int i = 0; i < 4; ++i) {
            for (std::uint64_t rest = words[i]; rest != 0; rest &= rest - 1) {
                visit(static_cast<unsigned char>(64 * i + std::countr_zero(rest)));
            }
        }
    }
    /// Number of members.
    int Count() const {
        return std::popcount(words[0]) + std::popcount(words[1]) + std::popcount(words[2]) +
               std::popcount(words[3]);
    }
    /// Writes the members in increasing order into `out`, at most `room` of them; returns how
    /// many were written.
    int Members(unsigned char* out, int room) const {
        int written = 0;
        for (int b = 0; b < 256 && written < room; ++b) {
            if (Contains(static_cast<unsigned char>(b))) {
                out[written++] = static_cast<unsigned char>(b);
            }
        }
        return written;
    }

private:
    std::uint64_t words[4] = {};
};
