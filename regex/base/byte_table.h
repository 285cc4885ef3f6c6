#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "regex/base/byte_set.h"

/// A set of byte values laid out for matching loops: one flag per value, so that a membership
/// test is a single load. `CByteSet` is the compact form the analysis joins and compares.
class CByteTable {
public:
    CByteTable() = default;
    explicit CByteTable(const CByteSet& set) : compact(set) { Spread(set); }

    /// Holds exactly the members of `set` from now on, written in place.
    void Assign(const CByteSet& set) {
        Spread(set);
        compact = set;
    }

    bool Contains(unsigned char byte) const { return member[byte]; }
    bool Contains(char byte) const { return member[static_cast<unsigned char>(byte)]; }

    /// The same members as a `CByteSet`.
    const CByteSet& ToSet() const { return compact; }

private:
    /// Writes every flag from the bits of `set`, eight flags per step: a set of many members
    /// (a negated class, `.` in single-line mode) is laid out as fast as a small one, and
    /// compiling lays out many tables.
    void Spread(const CByteSet& set) {
        for (int word = 0; word < 4; ++word) {
            const std::uint64_t bits = set.Word(word);
            bool* flags = member + 64 * word;
            if (bits == 0) {
                std::memset(flags, 0, 64);
                continue;
            }
            for (int i = 0; i < 8; ++i) {
                std::memcpy(flags + 8 * i, EightFlags(static_cast<unsigned char>(bits >> (8 * i))),
                            8);
            }
        }
    }
    /// Eight flags of one byte each, the lowest bit of `bits` first.
    static const unsigned char* EightFlags(unsigned char bits) {
        static constexpr auto kFlags = [] {
            std::array<std::array<unsigned char, 8>, 256> flags{};
            for (int value = 0; value < 256; ++value) {
                for (int k = 0; k < 8; ++k) {
                    flags[value][k] = static_cast<unsigned char>((value >> k) & 1);
                }
            }
            return flags;
        }();
        return kFlags[bits].data();
    }

    bool member[256] = {};
    CByteSet compact;
};
