#pragma once

// Runs a benchmark case on Tidewell's own engine.

#include <string>
#include <string_view>

#include "bench/bench_cases.h"
#include "bench/match_span.h"
#include "regex/regex.h"

class CTidewellRunner {
public:
    explicit CTidewellRunner(const BenchCase& benchCase);
    CTidewellRunner(const CTidewellRunner&) = delete;
    CTidewellRunner& operator=(const CTidewellRunner&) = delete;
    ~CTidewellRunner();

    /// Every match in `text`, in search order (right to left for a BACKWARD case). The
    /// context is kept between calls, as a caller searching many texts would keep it. False
    /// when the searches stopped at the engine's work limit; `matches` then holds those found
    /// before the stop.
    bool Search(const std::string& text, MatchSpans& matches);
    /// The bytes a fresh context holds (the object and its three stacks) after searching
    /// `text` for every match. The stacks grow with the longest attempt only, so the same
    /// text repeated must leave the same size: nothing may grow with the number of matches.
    size_t ContextBytesAfterSearch(std::string_view text) const;
    /// `text` with every match replaced into `replaced`; `count` receives the number of
    /// replacements. False when Replace returned no text (it stopped at the work limit).
    bool ReplaceAll(const std::string& text, std::string& replaced, int& count);

private:
    const BenchCase& benchCase;
    CRegex regex;
    CMatchContext* context = nullptr;
    /// The match of each search, its storage kept between calls as the context is.
    CMatchResult result;
};
