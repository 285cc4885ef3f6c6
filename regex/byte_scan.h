#pragma once

#include <string>

#include "regex/base/byte_table.h"

/// A rough guess of how common the members of `set` are in ordinary text (prose and markup),
/// to choose between scans; only comparisons between guesses mean anything.
double TypicalShare(const CByteSet& set);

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
    /// The set scanned for.
    const CByteSet& Members() const { return members.ToSet(); }

    /// Whether the 16- and 32-byte scans test the set (up to three bytes, or one run of
    /// consecutive values); other sets are scanned a byte at a time.
    bool VectorTestable() const { return count <= 3 || isRange; }
    /// Whether a scan for `set` would be vector-testable, told without building the scan.
    static bool VectorTestable(const CByteSet& set) {
        const int members = set.Count();
        return members <= 3 || set.Highest() - set.Lowest() + 1 == members;
    }

private:
    friend class CBytePairScan;

    CByteTable members;
    int count = 0;
    /// The members when there are at most three of them.
    unsigned char few[3] = {};
    /// Set when the members are one run of consecutive byte values, from `rangeLow` to
    /// `rangeLow` + `rangeSpan`: that is one comparison per byte, sixteen at a time.
    bool isRange = false;
    unsigned char rangeLow = 0;
    unsigned char rangeSpan = 0;
};

/// Finds where a byte of one set lies `distance` bytes before a byte of another, both sets
/// tested 32 bytes at a time where the processor allows.
class CBytePairScan {
public:
    /// Scans for a byte of `low` followed, `distance` (above 0) bytes later, by one of `high`.
    void Assign(const CByteSet& low, const CByteSet& high, int distance);

    /// First position q in `from` .. `to` - 1 where the pair lies (its `low` byte at q); the
    /// caller keeps q + distance within the text. -1 when none.
    int FindForward(const char* text, int from, int to) const;
    /// Last such position in `from` .. `to` - 1, or -1.
    int FindBackward(const char* text, int from, int to) const;

private:
    bool LiesAt(const char* text, int at) const {
        return low.Contains(text[at]) && high.Contains(text[at + distance]);
    }

    CByteScan low;
    CByteScan high;
    int distance = 1;
};

/// Finds a literal in a text: `memchr` for its byte that is rarest in ordinary text (or a scan
/// for both cases of a letter that may stand in either), then a comparison of the whole literal
/// there; a general substring search once that byte turns out to be common in the text.
class CLiteralScan {
public:
    /// Scans for `literal` from now on. `fold`, when not empty, has one flag per byte: nonzero
    /// where the byte is a lower-case letter that the text may hold in either case.
    void Assign(const std::string& literal, const std::string& fold = std::string());
    const std::string& Literal() const { return literal; }
    bool Empty() const { return literal.empty(); }

    /// Start of the first occurrence lying wholly within `from` .. `to` - 1, or -1.
    int FindForward(const char* text, int from, int to) const;
    /// End (exclusive) of the last occurrence lying wholly within `from` .. `to` - 1, or -1.
    int FindBackward(const char* text, int from, int to) const;

private:
    /// Whether the literal lies at `at`.
    bool LiesAt(const char* at) const;
    /// Where the byte at offset `rareAt` may lie: the first position in `from` .. `to` - 1, or
    /// the last one, or -1.
    int FindRareForward(const char* text, int from, int to) const;
    int FindRareBackward(const char* text, int from, int to) const;
    /// Candidate starts from `from` on, tested sixteen at a time on the bytes at `rareAt` and
    /// `pairAt`: the first occurrence, or -1 with `from` moved to where the blocks stopped.
    int FindPairForward(const char* text, int& from, int to) const;

    std::string literal;
    std::string fold;
    /// Whether any byte of the literal may stand in either case.
    bool anyFold = false;
    /// Offset in the literal of the byte the scan looks for.
    int rareAt = 0;
    /// Offset of a second byte, as rare as can be among the others, tested beside `rareAt` by
    /// the block scan; equal to `rareAt` for a literal of one byte.
    int pairAt = 0;
    /// The scan for that byte in both cases, when it may stand in either.
    CByteScan rareScan;
};

/// Start of the first occurrence of the `length` bytes at `literal` that lies wholly within
/// `from` .. `to` - 1 of `text`, or -1.
int FindLiteralForward(const char* text, int from, int to, const char* literal, int length);
/// End (exclusive) of the last occurrence of the `length` bytes at `literal` that lies wholly
/// within `from` .. `to` - 1 of `text`, or -1.
int FindLiteralBackward(const char* text, int from, int to, const char* literal, int length);
