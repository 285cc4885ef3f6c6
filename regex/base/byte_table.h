#pragma once

#include "regex/base/byte_set.h"

/// A set of byte values laid out for matching loops: one flag per value, so that a membership
/// test is a single load. `CByteSet` is the compact form the analysis joins and compares.
class CByteTable {
public:
    CByteTable() = default;
    explicit CByteTable(const CByteSet& set) : compact(set) {
        set.ForEach([this](unsigned char byte) { member[byte] = true; });
    }

    /// Holds exactly the members of `set` from now on, written in place.
    void Assign(const CByteSet& set) {
        for (bool& flag : member) {
            flag = false;
        }
        set.ForEach([this](unsigned char byte) { member[byte] = true; });
        compact = set;
    }

    bool Contains(unsigned char byte) const { return member[byte]; }
    bool Contains(char byte) const { return member[static_cast<unsigned char>(byte)]; }

    /// The same members as a `CByteSet`.
    const CByteSet& ToSet() const { return compact; }

private:
    bool member[256] = {};
    CByteSet compact;
};
