#pragma once

#include "regex/base/buffer.h"

class CMatchContext;

/// The outcome of one search: whether it matched and where the whole match and every group
/// start and end.
///
/// Layout of the items:
/// - item 0: 1 when the result holds a match;
/// - item 1: G, the highest group number of the regex that searched;
/// - items 2n + 2 and 2n + 3: start and end (exclusive) of group n, for n from 0 to G; both
///   -1 when the group took no part in the match. Group 0 is the whole match.
///
/// A match has exactly 2G + 4 items; no match is the empty buffer, so every accessor then
/// returns its default. After a replacement, four statistics follow (see CRegex::Replace).
/// Results are plain values: they may be copied and assigned.
class CMatchResult : public CBuf<int> {
public:
    /// The empty result: no match.
    CMatchResult() = default;
    /// The result of the successful attempt recorded in `context`, for groups 0 to
    /// `maxGroup`; the empty result when `context` is null.
    CMatchResult(const CMatchContext* context, int maxGroup);
    CMatchResult(const CMatchResult& other);
    /// Becomes a copy of every item of `other`; the storage already held is reused.
    CMatchResult& operator=(const CMatchResult& other);
    /// Takes the items of `other` without copying them, as when a search's result is
    /// assigned, match after match; `other` is left with this result's old storage.
    CMatchResult(CMatchResult&& other) noexcept;
    CMatchResult& operator=(CMatchResult&& other) noexcept;
    /// Becomes what the constructor from `context` and `maxGroup` gives, reusing the storage
    /// already held.
    void Assign(const CMatchContext* context, int maxGroup);

    /// 1 when the result holds a match, 0 otherwise.
    int IsMatched() const { return GetAt(0, 0); }
    /// G, the highest group number of the regex that searched; 0 without a match.
    int MaxGroupNumber() const { return GetAt(1, 0); }
    /// Start of the whole match, or -1.
    int MatchStart() const { return GetAt(2, -1); }
    /// End (exclusive) of the whole match, or -1.
    int MatchEnd() const { return GetAt(3, -1); }
    /// Start of group `group`, or -1 when it took no part or does not exist.
    int GroupStart(int group) const { return GetAt(StartIndex(group), -1); }
    /// End (exclusive) of group `group`, or -1 when it took no part or does not exist.
    int GroupEnd(int group) const {
        int index = StartIndex(group);
        return index < 0 ? -1 : GetAt(index + 1, -1);
    }

private:
    /// Item index of the start of `group`, or -1 for a group number no result can hold.
    static int StartIndex(int group);
};
