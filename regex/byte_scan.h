#pragma once

#include <string>

#include "regex/base/byte_set.h"

/// Finds the next byte of a set in a text with the fastest scan the set allows: `memchr` for one
/// byte, a test of eight bytes at a time for two or three, a table lookup per byte otherwise.
class CByteScan {
public:
    /// Scans for the members of `set` from now on.
    void Assign(const CByteSet& set);

    /// First position in `from` .. `to` - 1 whose byte is in the set, or -1.
    int FindForward(const char* text, int from, int to) const;
    /// Last position in `from` .. `to` - 1 whose byte is in the set, or -1.
    int FindBackward(const char* text, int from, int to) const;

    /// Whether `byte` is in the set.
    bool Contains(char byte) const { return members.Contains(byte); }
    /// Number of bytes in the set.
    int Count() const { return count; }

private:
    CByteSet members;
    int count = 0;
    /// The members when there are at most three of them.
    unsigned char few[3] = {};
};

/// Finds a literal in a text: `memchr` for its byte that is rarest in ordinary text, then a
/// comparison of the whole literal there; a general substring search once that byte turns out
/// to be common in the text being searched.
class CLiteralScan {
public:
    /// Scans for `literal` from now on.
    void Assign(const std::string& literal);
    const std::string& Literal() const { return literal; }
    bool Empty() const { return literal.empty(); }

    /// Start of the first occurrence lying wholly within `from` .. `to` - 1, or -1.
    int FindForward(const char* text, int from, int to) const;
    /// End (exclusive) of the last occurrence lying wholly within `from` .. `to` - 1, or -1.
    int FindBackward(const char* text, int from, int to) const;

private:
    std::string literal;
    /// Offset in the literal of the byte the scan looks for.
    int rareAt = 0;
};

/// Start of the first occurrence of the `length` bytes at `literal` that lies wholly within
/// `from` .. `to` - 1 of `text`, or -1.
int FindLiteralForward(const char* text, int from, int to, const char* literal, int length);
/// End (exclusive) of the last occurrence of the `length` bytes at `literal` that lies wholly
/// within `from` .. `to` - 1 of `text`, or -1.
int FindLiteralBackward(const char* text, int from, int to, const char* literal, int length);
