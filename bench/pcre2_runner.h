#pragma once

// Runs a benchmark case on PCRE2, through its interpreter or its JIT compiler. PCRE2 serves
// only as the benchmark's yardstick: no other part of Tidewell links it.

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_cases.h"
#include "bench/match_span.h"

/// PCRE2's compile options for Tidewell's compile flags:
/// - CASELESS, DOT_ALL and LINE_ANCHORS become PCRE2_CASELESS, PCRE2_DOTALL and
///   PCRE2_MULTILINE;
/// - without LINE_ANCHORS Tidewell's `$` holds only at the very end of the text, which is
///   PCRE2_DOLLAR_ENDONLY;
/// - BACKWARD has no counterpart: PCRE2 searches forward and the benchmark compares the set of
///   matches instead of their order.
/// SEARCH_ANCHOR and FREE_SPACING have no faithful counterpart; `supported` becomes false.
uint32_t Pcre2Options(int tidewellFlags, bool& supported);

/// PCRE2's newline convention for Tidewell's flags. Tidewell's `.` stops only at a line feed,
/// as PCRE2's does with PCRE2_NEWLINE_LF; its line anchors also take CR and CR LF as line
/// breaks, as PCRE2's do with PCRE2_NEWLINE_ANYCRLF, which LINE_ANCHORS therefore selects.
uint32_t Pcre2Newline(int tidewellFlags);

class CPcre2Runner {
public:
    /// Compiles the case's pattern; with `jit`, also to machine code, and matches through it.
    CPcre2Runner(const BenchCase& benchCase, bool jit);
    CPcre2Runner(const CPcre2Runner&) = delete;
    CPcre2Runner& operator=(const CPcre2Runner&) = delete;
    ~CPcre2Runner();

    /// Empty when the pattern compiled; otherwise why it did not, or the last match error.
    const std::string& Error() const { return error; }

    /// Every match in `text`, left to right; after an empty match the next search starts one
    /// byte on, as Tidewell's does. False (and Error set) when PCRE2 reports an error.
    bool Search(const std::string& text, MatchSpans& matches);
    /// `text` with every match replaced (pcre2_substitute, PCRE2_SUBSTITUTE_GLOBAL); `count`
    /// receives the number of replacements. False (and Error set) on an error.
    bool ReplaceAll(const std::string& text, std::string& replaced, int& count);

private:
    int MatchAt(const std::string& text, size_t start);
    void SetError(const char* what, int code);

    const BenchCase& benchCase;
    bool jit;
    pcre2_code* code = nullptr;
    pcre2_match_data* matchData = nullptr;
    std::vector<PCRE2_UCHAR> output;
    std::string error;
};
