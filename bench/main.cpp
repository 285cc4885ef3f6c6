// The engine benchmark: Tidewell's regex engine beside PCRE2 (interpreter and JIT) and
// std::regex on real web-page and prose text. Prints one table and exits with status 1 when
// an engine disagrees with PCRE2's interpreter or Tidewell's search context grows with the
// number of matches, and with status 2 when the text cannot be read.

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_cases.h"
#include "bench/bench_text.h"
#include "bench/case_runner.h"
#include "bench/compile_timing.h"
#include "bench/prose_text.h"
#include "bench/report_table.h"

namespace {

constexpr size_t kTextBytes = 10u * 1024 * 1024;
/// std::regex is far slower than the others; it gets a prefix so that the whole benchmark
/// stays within a few minutes, and its MB/s is scaled from there.
constexpr size_t kStdTextBytes = 1u * 1024 * 1024;
constexpr RunSettings kSettings = {5, 1};

}  // namespace

int main() {
    BenchText bench;
    std::string error;
    if (!LoadBenchText(BenchDataFolder(), kTextBytes, bench, error)) {
        std::fprintf(stderr, "tidewell_bench: %s\n", error.c_str());
        return 2;
    }
    const std::string stdText = bench.text.substr(0, kStdTextBytes);
    const BenchText russian = MakeProseText(BenchSubject::RussianProse, kTextBytes);
    const BenchText chinese = MakeProseText(BenchSubject::ChineseProse, kTextBytes);
    const std::string russianStdText = russian.text.substr(0, kStdTextBytes);
    const std::string chineseStdText = chinese.text.substr(0, kStdTextBytes);

    std::vector<CaseResult> results;
    bool allSound = true;
    for (const BenchCase& benchCase : BenchCases()) {
        std::fprintf(stderr, "measuring %s ...\n", benchCase.name);
        switch (benchCase.subject) {
            case BenchSubject::RussianProse:
                results.push_back(RunCase(benchCase, russian, russianStdText, kSettings));
                break;
            case BenchSubject::ChineseProse:
                results.push_back(RunCase(benchCase, chinese, chineseStdText, kSettings));
                break;
            default:
                results.push_back(RunCase(benchCase, bench, stdText, kSettings));
                break;
        }
        allSound = allSound && results.back().agree && !results.back().contextGrew;
    }
    PrintReport(stdout, {bench.text.size(), stdText.size(), kSettings.runs}, results);
    PrintCompileTimes(stdout);
    if (!allSound) {
        std::fprintf(stderr,
                     "tidewell_bench: the engines disagree or Tidewell's context grew with the "
                     "number of matches (see the notes under the table)\n");
        return 1;
    }
    return 0;
}
