#pragma once

#include <string>

#include "regex/base/byte_table.h"
#include "regex/byte_scan.h"
#include "regex/literal_set_scan.h"

class CMatchContext;

/// What a compiled pattern tells the search driver about where its matches can be, decided
/// once by `Compile` from the finished node graph (see regex/compiler/plan_search.cpp). The
/// driver skips every position where this rules out a match and attempts only the others, so
/// every fact here must hold for every match the attempts could find. "Run order" is the
/// pattern's matching direction: left to right, or right to left with BACKWARD.
///
/// The empty plan (after construction and `Clear`) rules out nothing.
class CSearchPlan {
public:
    /// Where an attempt may start, from an anchor that every match tests at its start before
    /// consuming anything.
    enum Anchor : int {
        kAnywhere = 0,
        kTextStart,    ///< only at 0
        kTextEnd,      ///< only at the text's length
        kLineStart,    ///< only where a line starts (CR LF is one break)
        kLineEnd,      ///< only where a line ends
        kSearchStart,  ///< only where the current search began
    };

    /// One of `Anchor`.
    int anchor = kAnywhere;
    /// Fewest bytes any match consumes.
    int minLength = 0;
    /// Whether `firstBytes` holds: every match consumes first (in run order) one of its bytes.
    bool hasFirstBytes = false;
    CByteScan firstBytes;
    /// Bytes every match consumes first, in text order: it begins the match left to right, and
    /// ends it right to left. Empty when there are none.
    std::string prefix;
    /// One flag per byte of `prefix`: nonzero where it is a lower-case letter that the text may
    /// hold in either case.
    std::string prefixFold;
    /// Bytes, in text order, that every match consumes somewhere; empty when none is known.
    std::string required;
    /// Fewest bytes consumed, in run order, between the start of a match and `required`.
    int requiredOffset = 0;
    /// Set when two of the bytes at fixed offsets from a match's start (see `CLeadBytes`) are
    /// together much rarer than the first bytes: the driver scans for both at once. The
    /// earlier one in text order lies `leadLowAt` bytes from the start (below 0 right to left),
    /// the other `leadDistance` bytes after it.
    bool hasLeadPair = false;
    int leadLowAt = 0;
    int leadDistance = 1;
    CBytePairScan leadPair;
    /// Set when every match (left to right) begins with one of a few literals, two or more of
    /// them, such as the names of an alternation: the driver scans for the literals themselves
    /// rather than for their first bytes.
    bool hasLiteralStarts = false;
    CLiteralSetScan literalStarts;
    /// Whether the matching direction is right to left.
    bool backward = false;
    /// The scans for `prefix` and `required`.
    CLiteralScan prefixScan;
    CLiteralScan requiredScan;

    /// Most position tests kept in `startTests`.
    static constexpr int kMostStartTests = 4;
    /// A position test (`CAnchorNode`) that every match makes where it starts, before
    /// consuming anything; the driver makes it before an attempt.
    struct StartTest {
        int kind = 0;
        int positive = 1;
    };
    StartTest startTests[kMostStartTests];
    int startTestCount = 0;
    /// Set when the start tests and `firstBytes` together decide the byte just outside a
    /// match's start (before it left to right, after it right to left): it must be one of
    /// `outsideBytes`, and `outsideEdge` tells whether the text's edge will do instead.
    bool hasOutsideBytes = false;
    CByteTable outsideBytes;
    bool outsideEdge = true;

    /// Set when every match begins (after position tests) with a one-byte loop that never gives
    /// bytes back, followed by an item that must start with one of `afterLoopBytes`: the loop
    /// takes every byte of `loopBytes` in a row, at least `loopMinimum` and at most
    /// `loopMaximum`, and the byte after them must fit. A position whose run fails this fails
    /// at every position inside the same run too, so the driver passes the whole run over.
    bool hasLeadingLoop = false;
    CByteTable loopBytes;
    int loopMinimum = 0;
    int loopMaximum = 0;
    CByteTable afterLoopBytes;
    /// Set when the loop is unbounded and its following bytes are much rarer than the first
    /// bytes: the driver then scans for those (`afterLoopScan`) and steps back over the run.
    bool scanAfterLoop = false;
    CByteScan afterLoopScan;

    /// Set when every match begins with an unbounded one-byte loop over `leadingRunBytes`, and
    /// nothing in the pattern depends on where the match started (no back-references,
    /// conditionals or calls): an attempt that failed at a position then fails at every
    /// position inside the run of loop bytes after it, since those attempts could only continue
    /// from places the failed one already tried. See `AfterFailedAttempt`.
    bool skipLeadingRun = false;
    CByteTable leadingRunBytes;

    /// Where the next attempt may start after the attempt at `failedAt` failed, when
    /// `skipLeadingRun` is set.
    int AfterFailedAttempt(const CMatchContext& ctx, int failedAt) const;

    /// Whether the plan rules anything out.
    bool Active() const {
        return anchor != kAnywhere || minLength > 0 || hasFirstBytes || !prefix.empty() ||
               !required.empty() || startTestCount > 0;
    }

    /// The first position at or after `pos` in the search direction (at or before it right to
    /// left) where an attempt may match, or -1 when no position left in the text can. May
    /// remember where the required bytes were found in `ctx`.
    int NextCandidate(CMatchContext& ctx, int pos) const;

private:
    int NextForward(CMatchContext& ctx, int pos) const;
    /// The next position from `pos` on (down from it right to left) where the lead pair lies,
    /// or -1.
    int NextLeadPair(const CMatchContext& ctx, int pos) const;
    int NextBackward(CMatchContext& ctx, int pos) const;
    /// Whether the required bytes can still lie where a match starting at `pos` would consume
    /// them.
    bool RequiredFitsForward(CMatchContext& ctx, int pos) const;
    bool RequiredFitsBackward(CMatchContext& ctx, int pos) const;
    /// The next position from `pos` on (down from `pos` right to left) whose first byte and
    /// outside byte both fit, or -1.
    int NextFittingPair(const CMatchContext& ctx, int pos) const;
    /// Whether the leading loop fits at `pos`; when it does not, `resume` receives the next
    /// position worth trying (in the search direction).
    bool LeadingLoopFits(const CMatchContext& ctx, int pos, int& resume) const;
    /// The next position from `pos` on (down from it right to left) whose run of loop bytes is
    /// long enough and followed by one of the following bytes, or -1.
    int NextAfterLoop(const CMatchContext& ctx, int pos) const;
    /// Whether every start test holds at `pos`.
    bool StartTestsHold(const CMatchContext& ctx, int pos) const;
};
