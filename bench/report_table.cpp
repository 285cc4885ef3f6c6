/*
 * Prints the benchmark's results as one table: a heading explaining the columns, one row per case
 * with each engine's throughput, Tidewell's time ratios against PCRE2's interpreter and JIT, the
 * count, agreement and context size, then a summary. Throughput divides the whole text's size in
 * MB by each engine's best time, except std::regex, whose rate was measured on its own shorter
 * text. The summary gives geometric means of both ratios over every case, names slow search cases
 * and repeats each note. It ends with the peak resident memory.
 */
#include "bench/report_table.h"

#include <cmath>

#include "bench/memory_use.h"

namespace {

// A megabyte is 2^20 bytes, as the heading tells the reader.
constexpr double kMegabyte = 1024.0 * 1024.0;
/// A search case slower than this against PCRE2's interpreter is named under the table.
constexpr double kRatioWorthNoting = 2.0;
/// A search case slower than this against PCRE2's JIT is named under the table.
constexpr double kJitRatioWorthNoting = 3.0;

// Above 1 means Tidewell was slower: 0.3 s against 0.1 s gives 3.0.
double Ratio(const CaseResult& result) {
    return result.tidewellSeconds / result.pcre2Seconds;
}

double JitRatio(const CaseResult& result) {
    return result.tidewellSeconds / result.jitSeconds;
}

// Exponentiates the mean of the logs, so a case twice as slow and one twice as fast cancel to 1.0;
// replace cases are included.
double GeometricMean(const std::vector<CaseResult>& results, double (*ratio)(const CaseResult&)) {
    double logSum = 0;
    for (const CaseResult& result : results) {
        logSum += std::log(ratio(result));
    }
    return std::exp(logSum / static_cast<double>(results.size()));
}

/// The search cases whose `ratio` is above `limit`, with their ratios.
std::string SlowCases(const std::vector<CaseResult>& results, double (*ratio)(const CaseResult&),
                      double limit) {
    std::string slow;
    for (const CaseResult& result : results) {
        // Replace cases are never named here, though they count in the geometric means.
        if (!result.isReplace && ratio(result) > limit) {
            char entry[96];
            // Entries after the first get a leading comma, as in "year (2.31), e-mail (2.05)";
            // snprintf cuts an entry longer than the 96-byte buffer.
            std::snprintf(entry, sizeof entry, "%s%s (%.2f)", slow.empty() ? "" : ", ",
                          result.name.c_str(), ratio(result));
            slow += entry;
        }
    }
    return slow;
}

void PrintHeading(std::FILE* out, const ReportHeading& heading) {
    std::fprintf(out,
                 "Regex engines on %.1f MB of pages.html + learnx.txt (1 MB = 2^20 bytes), best "
                 "of %d runs;\n"
                 "the cases on Russian or Chinese prose search as much of the prose the "
                 "benchmark writes.\n",
                 static_cast<double>(heading.textBytes) / kMegabyte, heading.runs);
    std::fprintf(out,
                 "MB/s per engine; std::regex runs on the first %.1f MB only. ratio = Tidewell "
                 "time / PCRE2\n"
                 "interpreter time; jit ratio = Tidewell time / PCRE2-JIT time. count = matches, "
                 "or replacements\n"
                 "for a replace case. agree = Tidewell and PCRE2-JIT found exactly what the PCRE2 "
                 "interpreter\n"
                 "found (every match position, or the output byte for byte). ctx KB = what "
                 "Tidewell's search\n"
                 "context holds after the whole text; it must be no more than after one period "
                 "of the repeated\n"
                 "text (no growth per match).\n\n",
                 static_cast<double>(heading.stdTextBytes) / kMegabyte);
    std::fprintf(out, "%-30s %9s %9s %10s %11s %7s %9s %8s  %-5s %7s\n", "case", "Tidewell",
                 "PCRE2", "PCRE2-JIT", "std::regex", "ratio", "jit ratio", "count", "agree",
                 "ctx KB");
}

void PrintRow(std::FILE* out, const CaseResult& result, double megabytes) {
    // A dash stands for a negative rate, meaning std::regex did not run the case.
    char standard[16] = "-";
    if (result.stdMegabytesPerSecond >= 0) {
        std::snprintf(standard, sizeof standard, "%.1f", result.stdMegabytesPerSecond);
    }
    char context[16] = "-";
    // A replace case has contextBytes of -1 and prints a dash; otherwise KB of 1024 bytes, so 3072
    // bytes prints 3.0.
    if (result.contextBytes >= 0) {
        std::snprintf(context, sizeof context, "%.1f", result.contextBytes / 1024.0);
    }
    // megabytes is the whole text's size, so 10 MB in 0.05 s prints 200.0; only the std::regex
    // column uses its own rate.
    std::fprintf(out, "%-30s %9.1f %9.1f %10.1f %11s %7.2f %9.2f %8d  %-5s %7s\n",
                 result.name.c_str(), megabytes / result.tidewellSeconds,
                 megabytes / result.pcre2Seconds, megabytes / result.jitSeconds, standard,
                 Ratio(result), JitRatio(result), result.count, result.agree ? "yes" : "NO",
                 context);
}

/// The geometric means of both ratios, the slow search cases, and every note.
void PrintSummary(std::FILE* out, const std::vector<CaseResult>& results) {
    std::fprintf(out, "\nGeometric mean of the ratios: %.2f\n", GeometricMean(results, Ratio));
    std::fprintf(out, "Geometric mean of the jit ratios: %.2f\n", GeometricMean(results, JitRatio));
    const std::string slow = SlowCases(results, Ratio, kRatioWorthNoting);
    if (!slow.empty()) {
        std::fprintf(out, "Search cases above %.1f: %s\n", kRatioWorthNoting, slow.c_str());
    }
    const std::string slowJit = SlowCases(results, JitRatio, kJitRatioWorthNoting);
    if (!slowJit.empty()) {
        std::fprintf(out, "Search cases above %.1f against the JIT: %s\n", kJitRatioWorthNoting,
                     slowJit.c_str());
    }
    for (const CaseResult& result : results) {
        if (!result.note.empty()) {
            std::fprintf(out, "%s: %s\n", result.name.c_str(), result.note.c_str());
        }
        // Growth is reported on its own line, apart from the note, since a case can have both.
        if (result.contextGrew) {
            std::fprintf(out, "%s: Tidewell's context grew with the number of matches\n",
                         result.name.c_str());
        }
    }
}

}  // namespace

void PrintReport(std::FILE* out, const ReportHeading& heading,
                 const std::vector<CaseResult>& results) {
    PrintHeading(out, heading);
    // Worked out once from the heading, so every row divides the same size.
    const double megabytes = static_cast<double>(heading.textBytes) / kMegabyte;
    for (const CaseResult& result : results) {
        PrintRow(out, result, megabytes);
    }
    PrintSummary(out, results);
    // The peak covers the whole run so far, including the loaded texts and every engine's buffers.
    std::fprintf(out, "Peak memory: %.1f MB resident (the text itself is %.1f MB).\n",
                 static_cast<double>(PeakResidentKilobytes()) / 1024.0, megabytes);
}
