#pragma once

// Prints the benchmark's table and its summary.

#include <cstdio>
#include <string>
#include <vector>

#include "bench/case_result.h"

struct ReportHeading {
    size_t textBytes;
    size_t stdTextBytes;
    int runs;
};

/// The table, one row per case, then the geometric means of the ratios Tidewell time /
/// PCRE2-interpreter time and Tidewell time / PCRE2-JIT time, the search cases whose ratio is
/// above 2.0 or whose JIT ratio is above 3.0, any disagreement and the process's peak memory.
void PrintReport(std::FILE* out, const ReportHeading& heading,
                 const std::vector<CaseResult>& results);
