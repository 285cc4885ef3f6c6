#pragma once

#include <vector>

/// Where one match starts and ends (exclusive), as byte offsets into the subject.
struct MatchSpan {
    int start;
    int end;
    friend bool operator==(const MatchSpan&, const MatchSpan&) = default;
    friend auto operator<=>(const MatchSpan&, const MatchSpan&) = default;
};

using MatchSpans = std::vector<MatchSpan>;
