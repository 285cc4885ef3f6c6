#pragma once

#include <string>

#include "regex/base/byte_set.h"
#include "regex/byte_scan.h"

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
    /// Bytes, in text order, that every match consumes somewhere; empty when none is known.
    std::string required;
    /// Fewest bytes consumed, in run order, between the start of a match and `required`.
    int requiredOffset = 0;
    /// Whether the matching direction is right to left.
    bool backward = false;

    /// Whether the plan rules anything out.
    bool Active() const {
        return anchor != kAnywhere || minLength > 0 || hasFirstBytes || !prefix.empty() ||
               !required.empty();
    }

    /// The first position at or after `pos` in the search direction (at or before it right to
    /// left) where an attempt may match, or -1 when no position left in the text can. May
    /// remember where the required bytes were found in `ctx`.
    int NextCandidate(CMatchContext& ctx, int pos) const;

private:
    int NextForward(CMatchContext& ctx, int pos) const;
    int NextBackward(CMatchContext& ctx, int pos) const;
    /// Whether the required bytes can still lie where a match starting at `pos` would consume
    /// them.
    bool RequiredFitsForward(CMatchContext& ctx, int pos) const;
    bool RequiredFitsBackward(CMatchContext& ctx, int pos) const;
};
