// One row of the benchmark: time each engine, then check that Tidewell and PCRE2's JIT found
// exactly what PCRE2's interpreter found.

#include "bench/case_runner.h"

#include <algorithm>
#include <string_view>

#include "bench/best_of_timer.h"
#include "bench/match_span.h"
#include "bench/pcre2_runner.h"
#include "bench/std_regex_runner.h"
#include "bench/tidewell_runner.h"
#include "regex/regex.h"

namespace {

// A megabyte here is 2^20 bytes, as the report's heading states.
constexpr double kMegabyte = 1024.0 * 1024.0;

/// Where two match lists first differ, for the note under the table.
std::string FirstDifference(const MatchSpans& tidewell, const MatchSpans& pcre2) {
    // Walks to the first index where the lists differ within their common length; when one list is
    // a prefix of the other only the counts are given, so 5 matches against 6 that agree on the
    // first 5 name no position.
    const size_t common = std::min(tidewell.size(), pcre2.size());
    size_t index = 0;
    while (index < common && tidewell[index] == pcre2[index]) {
        ++index;
    }
    std::string note = "Tidewell " + std::to_string(tidewell.size()) + " matches, PCRE2 " +
                       std::to_string(pcre2.size());
    if (index < common) {
        note += "; match " + std::to_string(index) + " is [" +
                std::to_string(tidewell[index].start) + ", " + std::to_string(tidewell[index].end) +
                ") against [" + std::to_string(pcre2[index].start) + ", " +
                std::to_string(pcre2[index].end) + ")";
    }
    return note;
}

std::string FirstDifference(const std::string& tidewell, const std::string& pcre2) {
    // With both ranges given, std::mismatch stops at the first differing byte or at the end of the
    // shorter string: "abc" against "abd" reports byte 2, and "ab" against "abc" also byte 2.
    const auto mismatch =
        std::mismatch(tidewell.begin(), tidewell.end(), pcre2.begin(), pcre2.end());
    return "outputs of " + std::to_string(tidewell.size()) + " and " +
           std::to_string(pcre2.size()) + " bytes differ from byte " +
           std::to_string(mismatch.first - tidewell.begin());
}

void RunSearch(const BenchCase& benchCase, const BenchText& bench, const std::string& stdText,
               const RunSettings& settings, CaseResult& result) {
    const std::string& text = bench.text;
    CTidewellRunner tidewell(benchCase);
    CPcre2Runner pcre2(benchCase, false);
    CPcre2Runner jit(benchCase, true);
    CStdRegexRunner standard(benchCase);
    MatchSpans tidewellMatches, pcre2Matches, jitMatches, stdMatches;

    // Each timed run overwrites this, so the value left is that of the last run.
    bool tidewellEnded = true;
    result.tidewellSeconds = BestOfSeconds(
        settings.runs, [&] { tidewellEnded = tidewell.Search(text, tidewellMatches); });
    result.contextBytes = static_cast<long>(tidewell.ContextBytesAfterSearch(text));
    // The whole text repeats the same period many times, so it holds many more matches of the same
    // content; a context larger after the whole text than after one period means it grew with the
    // number of matches.
    const size_t onePeriod =
        tidewell.ContextBytesAfterSearch(std::string_view(text).substr(0, bench.period));
    // contextBytes was just set from an unsigned size, so it is not negative here and the cast
    // back keeps its value.
    result.contextGrew = static_cast<size_t>(result.contextBytes) > onePeriod;
    result.pcre2Seconds = BestOfSeconds(settings.runs, [&] { pcre2.Search(text, pcre2Matches); });
    result.jitSeconds = BestOfSeconds(settings.runs, [&] { jit.Search(text, jitMatches); });
    if (standard.Available()) {
        const double seconds =
            BestOfSeconds(settings.stdRuns, [&] { standard.Search(stdText, stdMatches); });
        // Asked again after the timed runs: if the runner reports itself unavailable then, no rate
        // is recorded and the field stays at -1, which the table prints as a dash.
        if (standard.Available()) {
            // The rate is over the shorter std::regex text: 1 MiB in 0.5 s gives 2.0 MB/s.
            result.stdMegabytesPerSecond =
                static_cast<double>(stdText.size()) / kMegabyte / seconds;
        }
    }

    if ((benchCase.flags & BACKWARD) != 0) {
        // Right to left the matches come last first; the comparison is of the sets.
        std::sort(tidewellMatches.begin(), tidewellMatches.end());
    }
    // The count is the interpreter's, the reference that Tidewell and the JIT are both checked
    // against.
    result.count = static_cast<int>(pcre2Matches.size());
    // Agreement needs equal span lists, every start and end in the same order; the JIT is compared
    // with the interpreter, not with Tidewell.
    result.agree = tidewellEnded && pcre2.Error().empty() && jit.Error().empty() &&
                   tidewellMatches == pcre2Matches && jitMatches == pcre2Matches;
    // Only the first reason in this order is kept, so a work-limit stop hides any PCRE2 error or
    // mismatch.
    if (!tidewellEnded) {
        result.note = "Tidewell stopped at its work limit";
    } else if (!pcre2.Error().empty() || !jit.Error().empty()) {
        // Both runners' errors are joined as they stand, so an empty one leaves just the other.
        result.note = "PCRE2 " + pcre2.Error() + jit.Error();
    } else if (tidewellMatches != pcre2Matches) {
        result.note = FirstDifference(tidewellMatches, pcre2Matches);
    } else if (jitMatches != pcre2Matches) {
        result.note = "PCRE2's JIT and interpreter disagree";
    }
}

// Same shape as RunSearch, but whole outputs and replacement counts are compared instead of spans,
// and no context is measured, so contextBytes stays -1.
void RunReplace(const BenchCase& benchCase, const std::string& text, const std::string& stdText,
                const RunSettings& settings, CaseResult& result) {
    CTidewellRunner tidewell(benchCase);
    CPcre2Runner pcre2(benchCase, false);
    CPcre2Runner jit(benchCase, true);
    CStdRegexRunner standard(benchCase);
    std::string tidewellOutput, pcre2Output, jitOutput, stdOutput;
    int tidewellCount = 0, pcre2Count = 0, jitCount = 0;
    bool tidewellRan = true, pcre2Ran = true, jitRan = true;

    result.tidewellSeconds = BestOfSeconds(settings.runs, [&] {
        tidewellRan = tidewell.ReplaceAll(text, tidewellOutput, tidewellCount);
    });
    result.pcre2Seconds = BestOfSeconds(
        settings.runs, [&] { pcre2Ran = pcre2.ReplaceAll(text, pcre2Output, pcre2Count); });
    result.jitSeconds =
        BestOfSeconds(settings.runs, [&] { jitRan = jit.ReplaceAll(text, jitOutput, jitCount); });
    if (standard.Available()) {
        const double seconds =
            BestOfSeconds(settings.stdRuns, [&] { stdOutput = standard.ReplaceAll(stdText); });
        if (standard.Available()) {
            result.stdMegabytesPerSecond =
                static_cast<double>(stdText.size()) / kMegabyte / seconds;
        }
    }

    result.count = pcre2Count;
    // Tidewell's count must match too, since equal outputs can come from different numbers of
    // replacements, for example when a replacement equals the text it replaces.
    result.agree = tidewellRan && pcre2Ran && jitRan && tidewellOutput == pcre2Output &&
                   tidewellCount == pcre2Count && jitOutput == pcre2Output;
    if (!tidewellRan) {
        result.note = "Tidewell stopped at its work limit";
    } else if (!pcre2Ran || !jitRan) {
        result.note = "PCRE2 " + pcre2.Error() + jit.Error();
    } else if (tidewellOutput != pcre2Output) {
        result.note = FirstDifference(tidewellOutput, pcre2Output);
    } else if (tidewellCount != pcre2Count) {
        result.note = "Tidewell made " + std::to_string(tidewellCount) + " replacements";
    } else if (jitOutput != pcre2Output) {
        result.note = "PCRE2's JIT and interpreter disagree";
    }
}

}  // namespace

// Dispatches on IsReplace; a replace case gets only the text, since its context is not measured
// against the period.
CaseResult RunCase(const BenchCase& benchCase, const BenchText& bench, const std::string& stdText,
                   const RunSettings& settings) {
    CaseResult result;
    result.name = benchCase.name;
    result.isReplace = benchCase.IsReplace();
    if (result.isReplace) {
        RunReplace(benchCase, bench.text, stdText, settings, result);
    } else {
        RunSearch(benchCase, bench, stdText, settings, result);
    }
    return result;
}
