/*
 * Times how long Tidewell and PCRE2's interpreter take to compile each benchmark pattern plus a
 * few counted classes, and prints one row per pattern with the ratio of the two. Each engine is
 * timed as the best of kRuns runs, each run compiling the pattern kCompilesPerRun times, and the
 * per-compile time is that best run divided by the count. PCRE2 compiles with the options and
 * newline convention derived from the Tidewell flags. Patterns PCRE2 does not take get dashes and
 * stay out of the geometric mean.
 */
#include "bench/compile_timing.h"

// pcre2.h requires the code unit width to be chosen before it is included; 8 selects the
// byte-sized functions used here.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cmath>
#include <vector>

#include "bench/bench_cases.h"
#include "bench/best_of_timer.h"
#include "bench/pcre2_runner.h"
#include "regex/regex.h"

namespace {

/// Compiles per timed run: enough that a run lasts well above the clock's resolution, few
/// enough that among many runs some are not interrupted by other work on the machine.
constexpr int kCompilesPerRun = 200;
constexpr int kRuns = 40;

struct CompileCase {
    const char* pattern;
    int flags;
};

/// Counted classes beside the search cases' own patterns.
const CompileCase kCountedClasses[] = {
    {"[a-zA-Z]{50}", 0},
    {"[0-9A-Za-z_]{256}", 0},
    {"\\w{5}\\s\\w{6}\\s\\w{7}", 0},
};

double TidewellMicroseconds(const CompileCase& c) {
    const double seconds = BestOfSeconds(kRuns, [&] {
        for (int i = 0; i < kCompilesPerRun; ++i) {
            // Building the object is the compile being timed; it is destroyed at each iteration,
            // so its destruction is timed as well.
            CRegex regex(c.pattern, c.flags);
        }
    });
    return seconds * 1e6 / kCompilesPerRun;
}

/// Negative when PCRE2 does not take the pattern.
double Pcre2Microseconds(const CompileCase& c) {
    bool supported = true;
    const uint32_t options = Pcre2Options(c.flags, supported);
    // The compile context is made once, outside the timed runs, so only pcre2_compile is measured.
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, Pcre2Newline(c.flags));
    bool compiled = true;
    const double seconds = BestOfSeconds(kRuns, [&] {
        for (int i = 0; i < kCompilesPerRun; ++i) {
            int error = 0;
            PCRE2_SIZE offset = 0;
            pcre2_code* code =
                pcre2_compile(reinterpret_cast<PCRE2_SPTR>(c.pattern), PCRE2_ZERO_TERMINATED,
                              options, &error, &offset, context);
            // One failed compile in any run marks the whole pattern as not taken.
            compiled = compiled && code != nullptr;
            pcre2_code_free(code);
        }
    });
    pcre2_compile_context_free(context);
    // A best run of 0.004 s over 200 compiles gives 20 microseconds per compile.
    return supported && compiled ? seconds * 1e6 / kCompilesPerRun : -1;
}

}  // namespace

void PrintCompileTimes(std::FILE* out) {
    std::vector<CompileCase> cases;
    for (const BenchCase& benchCase : BenchCases()) {
        cases.push_back({benchCase.pattern, benchCase.flags});
    }
    cases.insert(cases.end(), std::begin(kCountedClasses), std::end(kCountedClasses));
    std::fprintf(out, "\nCompile times in microseconds, best of %d runs of %d compiles each;\n",
                 kRuns, kCompilesPerRun);
    std::fprintf(out, "ratio = Tidewell / PCRE2's interpreter (pcre2_compile, no JIT).\n\n");
    std::fprintf(out, "%-60s %9s %9s %7s\n", "pattern", "Tidewell", "PCRE2", "ratio");
    double logSum = 0;
    int measured = 0;
    for (const CompileCase& c : cases) {
        const double tidewell = TidewellMicroseconds(c);
        const double pcre2 = Pcre2Microseconds(c);
        if (pcre2 <= 0) {
            std::fprintf(out, "%-60.60s %9.2f %9s %7s\n", c.pattern, tidewell, "-", "-");
            continue;
        }
        std::fprintf(out, "%-60.60s %9.2f %9.2f %7.2f\n", c.pattern, tidewell, pcre2,
                     tidewell / pcre2);
        // Averaging the logs gives a geometric mean: ratios of 2 and 0.5 average to 1, not 1.25.
        logSum += std::log(tidewell / pcre2);
        ++measured;
    }
    if (measured > 0) {
        std::fprintf(out, "\nGeometric mean of the compile ratios: %.2f\n",
                     std::exp(logSum / measured));
    }
}
