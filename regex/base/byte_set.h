#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

/// A set of byte values: 256 bits, so that sets are cheap to copy, join and compare.
class CByteSet {
public:
    void Add(unsigned char byte) { words[byte >> 6] |= std::uint64_t{1} << (byte & 63); }
    bool Contains(unsigned char byte) const { return ((words[byte >> 6] >> (byte & 63)) & 1) != 0; }
    bool Contains(char byte) const { return Contains(static_cast<unsigned char>(byte)); }

    /// Adds every byte from `low` to `high`, both included; nothing when `high` is below `low`.
    void AddRange(int low, int high) {
        for (int i = 0; i < 4 && low <= high; ++i) {
            const int from = std::max(low, 64 * i);
            const int to = std::min(high, 64 * i + 63);
            if (from > to) {
                continue;
            }
            const int width = to - from + 1;
            const std::uint64_t run =
                width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
            words[i] |= run << (from - 64 * i);
        }
    }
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
    bool operator==(const CByteSet& other) const = default;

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
        return BitsIn(words[0]) + BitsIn(words[1]) + BitsIn(words[2]) + BitsIn(words[3]);
    }
    /// Writes the members in increasing order into `out`, at most `room` of them; returns how
    /// many were written.
    int Members(unsigned char* out, int room) const {
        int written = 0;
        for (int i = 0; i < 4 && written < room; ++i) {
            for (std::uint64_t rest = words[i]; rest != 0 && written < room; rest &= rest - 1) {
                out[written++] = static_cast<unsigned char>(64 * i + std::countr_zero(rest));
            }
        }
        return written;
    }
    /// Members 64 * `index` to 64 * `index` + 63 as bits, the lowest member in the lowest bit.
    std::uint64_t Word(int index) const { return words[index]; }
    /// The smallest member, or -1 when the set is empty.
    int Lowest() const {
        for (int i = 0; i < 4; ++i) {
            if (words[i] != 0) {
                return 64 * i + std::countr_zero(words[i]);
            }
        }
        return -1;
    }
    /// The largest member, or -1 when the set is empty.
    int Highest() const {
        for (int i = 3; i >= 0; --i) {
            if (words[i] != 0) {
                return 64 * i + 63 - std::countl_zero(words[i]);
            }
        }
        return -1;
    }

private:
    /// Set bits of `word`, counted in place: without a population-count instruction in the
    /// target, std::popcount is a library call, and compiling counts sets often.
    static int BitsIn(std::uint64_t word) {
        word -= (word >> 1) & 0x5555555555555555u;
        word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
        word = (word + (word >> 4)) & 0x0f0f0f0f0f0f0f0fu;
        return static_cast<int>((word * 0x0101010101010101u) >> 56);
    }

    std::uint64_t words[4] = {};
};
