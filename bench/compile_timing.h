#pragma once

// Compile times: Tidewell's against PCRE2's interpreter (pcre2_compile without the JIT), for
// the benchmark's patterns and for counted classes, whose compile cost is the one that shows
// when a site of many pages compiles its rules often.

#include <cstdio>

/// Measures and prints one table of compile times in microseconds, with their ratios and
/// their geometric mean.
void PrintCompileTimes(std::FILE* out);
