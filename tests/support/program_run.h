#pragma once

#include <chrono>
#include <string>
#include <vector>

/// What a program run by a test printed and how it ended.
struct ProgramRun {
    /// The exit status, or -1 when the program was killed by a signal or ran out of time.
    int status = -1;
    std::string out;
    std::string err;
};

/// Runs `arguments[0]` with the rest as its arguments and exactly the environment `environment`
/// ("NAME=value" entries), standard input empty, and waits at most `timeout` (then kills it).
ProgramRun RunProgram(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment,
                      std::chrono::seconds timeout = std::chrono::seconds(60));

/// The built Tidewell program.
std::string TidewellProgram();
