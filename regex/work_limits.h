#pragma once

#include <cstdint>

/// A work limit that never stops a search.
inline constexpr std::int64_t kNoWorkLimit = INT64_MAX;

/// How much backtracking work searches may do before they stop, so that a pattern that
/// backtracks without end (such as `(a|aa)+b` on a long run of a's) cannot hang its caller.
///
/// Work is counted in steps: one step is one call from a node into a sub-node's `Match` or
/// `MatchNext` (the search driver's call of the root included). Two budgets apply
/// at once, and whichever runs out first stops the search:
/// - `attemptSteps`, the steps of one attempt, that is of one start position;
/// - `searchBaseSteps` + `searchStepsPerByte` x text length, the steps of every attempt of every
///   search on one context from its `Prepare` on (so one whole `Replace`).
///
/// A stopped search reports no match, and `CMatchContext::WorkLimitReached` then answers true
/// until the next `Prepare`; `Replace` returns null when a search stopped (see its overload that
/// reports the outcome). Negative values count as 0, which stops every search at its first
/// step; `kNoWorkLimit` switches a budget off.
///
/// The defaults were measured on an optimised build, which takes 60 to 140 million steps per
/// second depending on the pattern:
/// - 10 000 000 steps per attempt, the default of the widely used backtracking engines: 0.1 to
///   0.2 s per stopped attempt, while ordinary patterns take a few hundred steps at most on one
///   start position;
/// - 100 000 000 steps plus 100 per byte for a whole search sequence: a pattern that
///   backtracks heavily at every position stops within about 1 s on a small text and 2 s on a
///   1 MB page (10 s on 10 MB). Ordinary web-rewrite patterns take 1 to 25 steps per byte (a
///   word, a tag, an attribute, a year between word boundaries, e-mail addresses, a repeated
///   word), so they finish on pages of any size with a margin of four or more; the base leaves
///   room for deep recursion on short texts, such as `a(?R)?b` nested 2000 deep, which takes
///   about 42 million steps on a 10 kB text.
struct CWorkLimits {
    /// Most steps of one attempt (one start position).
    std::int64_t attemptSteps = 10'000'000;
    /// Steps every search sequence over one `Prepare` may take whatever the text's length.
    std::int64_t searchBaseSteps = 100'000'000;
    /// Further steps of a search sequence per byte of the text searched.
    std::int64_t searchStepsPerByte = 100;
    /// Steps after which the searches on one context of a pattern without back-references,
    /// calls and conditions start remembering the states that failed, so that their time
    /// stays linear in the text (see regex/nodes/memo.h): `memoAfterSteps` plus
    /// `memoAfterStepsPerByte` x text length, well above what ordinary patterns take, so that
    /// they never pay for the table. An attempt that reaches the attempt limit first is run
    /// again remembering. While they remember, an attempt is bounded by the search sequence's
    /// budget alone. 0 and 0 remember from the first attempt; `kNoWorkLimit` in either never,
    /// leaving such patterns to the limits above.
    std::int64_t memoAfterSteps = 1'000'000;
    std::int64_t memoAfterStepsPerByte = 64;
};
