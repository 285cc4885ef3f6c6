#pragma once

// Runs a benchmark case on the C++ standard library's std::regex (ECMAScript grammar), for the
// cases whose pattern it can express.

#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include "bench/bench_cases.h"
#include "bench/match_span.h"

class CStdRegexRunner {
public:
    explicit CStdRegexRunner(const BenchCase& benchCase);

    /// False when the case has no ECMAScript form, or std::regex refused it or failed on the
    /// text; the table then shows "-".
    bool Available() const { return regex.has_value() && error.empty(); }

    /// Every match in `text`, left to right.
    void Search(std::string_view text, MatchSpans& matches);
    /// `text` with every match replaced.
    std::string ReplaceAll(std::string_view text);

private:
    const BenchCase& benchCase;
    std::optional<std::regex> regex;
    std::string error;
};
