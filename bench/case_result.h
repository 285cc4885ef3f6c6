#pragma once

#include <string>

/// What one benchmark case measured, for one row of the table.
struct CaseResult {
    std::string name;
    bool isReplace = false;
    /// Best times over the whole text, in seconds.
    double tidewellSeconds = 0;
    double pcre2Seconds = 0;
    double jitSeconds = 0;
    /// std::regex's throughput on the shorter text it is given; negative when it cannot run
    /// the case.
    double stdMegabytesPerSecond = -1;
    /// Matches (search) or replacements (replace) that PCRE2 found.
    int count = 0;
    /// Tidewell and PCRE2's JIT found the same as PCRE2's interpreter.
    bool agree = false;
    /// Why they disagree, or an engine's error.
    std::string note;
    /// Bytes that Tidewell's search context held after searching the whole text; negative for
    /// a replace case.
    long contextBytes = -1;
    /// The context held more after the whole text than after one period of it: it grew with
    /// the number of matches.
    bool contextGrew = false;
};
