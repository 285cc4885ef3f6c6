#pragma once

#include <memory>
#include <vector>

#include "regex/base/byte_table.h"
#include "regex/byte_scan.h"

class CMatchContext;
class CNode;

/// A straight matcher for simple patterns, decided once by `Compile` (see
/// regex/compiler/plan_direct.cpp): literals, one-byte sets and their loops, position tests,
/// alternations, exact and optional repetitions of groups, and capture groups outside
/// alternations and repetitions. It tries the ways of the pattern in exactly the order the node
/// graph does, but from a flat program without per-node calls, backtracking stack or capture
/// stack, so an attempt costs little more than the bytes it reads.
///
/// An attempt that would take more than `kMostSteps` steps is given up, and the search driver
/// runs the node graph instead, so the matcher never decides what the graph's own bounds
/// (remembering, work limits) are there for.
class CDirectProgram {
public:
    /// What an attempt found.
    enum Outcome : int {
        kNoMatch = 0,
        kMatched = 1,
        /// The attempt was given up undecided.
        kGaveUp = 2,
    };

    /// Steps one attempt may take: items visited plus bytes read by loops (sixteen bytes a
    /// step past a loop's first sixteen, which the scans read many at a time).
    static constexpr int kMostSteps = 1 << 15;
    /// Attempts given up after which the searches of one context leave the matcher aside.
    static constexpr int kMostGiveUps = 8;
    /// Bytes a loop reads one at a time before it scans.
    static constexpr int kBytesBeforeScan = 16;
    /// Most items the program may run through on one way, repetitions counted out: it bounds
    /// how deep the matcher's calls nest.
    static constexpr int kMostUnrolledItems = 512;

    /// One instruction of a sequence, in run order.
    struct Item {
        enum Kind : int {
            kBytes,    ///< one byte of `bytes`
            kLiteral,  ///< the bytes of `literal`
            kLoop,     ///< `minimum` to `maximum` bytes of `bytes`
            kTest,     ///< the position test `testKind` (`CAnchorNode`), negated unless positive
            kOpen,     ///< a group's start mark
            kClose,    ///< a group's end mark
            kAlt,      ///< one of the sequences `alternatives`, tried in order
            kRepeat,   ///< the sequence `body`, `minimum` to `maximum` times (at most one more)
        };
        int kind = kBytes;
        /// Move of one byte: 1, or -1 right to left.
        int step = 1;
        CByteTable bytes;
        std::vector<char> literal;
        bool ignoreCase = false;
        int minimum = 0;
        int maximum = 0;
        /// Loops: 0 greedy, 1 lazy, 2 never gives back (possessive, or greedy whose follower
        /// cannot start with a byte it takes).
        int loopMode = 0;
        int testKind = 0;
        bool positive = true;
        int group = 0;
        std::vector<int> alternatives;
        int body = -1;
        /// Loops: set when the items after the loop in its sequence must start with a byte of
        /// the tables' `next`, so that only the takes followed by one are tried.
        bool hasNext = false;
        /// Loops: set when the bytes that end a run (those outside `bytes`) can be scanned for
        /// many at a time, and when the bytes of `next` can (then a lazy loop goes straight to
        /// the next take worth trying).
        bool hasStopScan = false;
        bool hasNextScan = false;
        /// Loops: index of their entry in `loopTables`.
        int tables = -1;
        /// Alternations: per alternative, whether it must start with a byte of its entry in
        /// `alternativeFirst`, so that it is tried only where it can.
        std::vector<char> alternativeKnown;
        std::vector<CByteTable> alternativeFirst;
    };
    using Sequence = std::vector<Item>;

    /// What a loop knows of the bytes around its run. Kept apart from the items, which would
    /// otherwise all carry these tables: most items are no loops, and making an item's tables
    /// shows in the time of compiling a short pattern.
    struct LoopTables {
        CByteTable next;
        CByteScan stopScan;
        CByteScan nextScan;
    };

    /// Whether the program holds a pattern (sequence 0 is the whole pattern).
    bool Usable() const { return !sequences.empty(); }
    void Clear() {
        sequences.clear();
        loopTables.clear();
        groupCount = 0;
    }

    /// Tries a match starting at `start` of the text in `ctx`, taking at most `mostSteps`
    /// steps (no more than `kMostSteps`); on `kMatched` `end` receives where it ends and
    /// `spans` (two ints per group 1 to `groupCount`, begin then end as the marks met them, -1
    /// for none) the groups. `steps` receives the steps taken.
    int Match(CMatchContext& ctx, int start, int mostSteps, int& end, int& steps,
              std::vector<int>& spans) const;

    /// Whether the byte a move of `step` from `pos` would read is one of `bytes`.
    static bool NextByteIn(const CByteTable& bytes, const unsigned char* text, int length, int pos,
                           int step) {
        const int at = step > 0 ? pos : pos - 1;
        return at >= 0 && at < length && bytes.Contains(text[at]);
    }

    /// Sequences; each item refers to others by index.
    std::vector<Sequence> sequences;
    /// The loops' tables, by `Item::tables`, each in a block of its own: small blocks are the
    /// allocator's quick ones, where one block for all would be a large one.
    std::vector<std::unique_ptr<LoopTables>> loopTables;
    /// Highest group number among the marks.
    int groupCount = 0;
};
