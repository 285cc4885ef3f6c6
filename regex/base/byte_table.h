#pragma once

#include "regex/base/byte_set.h"

/// A set of byte values laid out for matching loops: one flag per value, so that a membership
/// test is a single load. `CByteSet` is the compact form the analysis joins and compares.
class CByteTable {
public:
    CByteTable() = default;
    explicit CByteTable(const CByteSet& set) {
        for (int b = 0; b < 256; ++b) {
            member[b] = set.Contains(static_cast<unsigned char>(b));
        }
    }

    bool Contains(unsigned char byte) const { return member[byte]; }
    bool Contains(char byte) const { return member[static_cast<unsigned char>(byte)]; }

    /// The same members as a `CByteSet`.
    CByteSet ToSet() const {
        CByteSet set;
        for (int b = 0; b < 256; ++b) {
            if (member[b]) {
                set.Add(static_cast<unsigned char>(b));
            }
        }
        return set;
    }

private:
    bool member[256] = {};
};
