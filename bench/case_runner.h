#pragma once

// Measures one benchmark case on every engine and compares what they found.

#include <string>

#include "bench/bench_cases.h"
#include "bench/bench_text.h"
#include "bench/case_result.h"

struct RunSettings {
    /// Timed runs per engine over the whole text; the best one counts.
    int runs;
    /// Timed runs of std::regex over `stdText`.
    int stdRuns;
};

/// Runs `benchCase` on Tidewell and PCRE2 (interpreter and JIT) over the whole text, and on
/// std::regex over `stdText` (a prefix of it, so that the slow engine stays within the time
/// budget).
CaseResult RunCase(const BenchCase& benchCase, const BenchText& bench, const std::string& stdText,
                   const RunSettings& settings);
