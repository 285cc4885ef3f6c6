#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

/// What a program run by a test printed and how it ended.
struct ProgramRun {
    /// The exit status, or -1 when the program could not be started, was killed by a signal
    /// or ran out of time.
    int status = -1;
    std::string out;
    std::string err;
};

/// How RunProgramCapturing runs a program.
struct ProgramOptions {
    /// Exactly these "NAME=value" entries as its environment; nothing: this process's own.
    std::optional<std::vector<std::string>> environment;
    /// Its standard input (empty: an empty input).
    std::string input;
    /// Past this the program is killed.
    std::chrono::seconds timeout{60};
};

/// Runs the program at the absolute path `arguments[0]` with `arguments` and waits for it,
/// keeping its standard output and error apart.
ProgramRun RunProgramCapturing(const std::vector<std::string>& arguments,
                               const ProgramOptions& options = {});

/// Runs the program at the absolute path `arguments[0]` with `arguments`, waits for it and
/// returns its exit status (-1 when it could not be started or did not exit normally).
/// Its standard output and then its standard error go to `output` when given; its standard
/// input is empty, or `input` when given.
int RunProgram(const std::vector<std::string>& arguments, std::string* output = nullptr,
               const std::string& input = "");

/// The built Tidewell program.
std::string TidewellProgram();
