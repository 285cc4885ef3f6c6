/*
 * Helpers for the packaging tests. RunTool starts a system program with a fixed small environment,
 * a home folder of the test's own and a long timeout. SourceFile and BuiltFile put a relative path
 * under the compiled-in source or build folder. Lines splits captured output into lines.
 */
#include "dist_test_tools.h"

#include <chrono>
#include <sstream>

#include "support/temporary_directory.h"

ProgramRun RunTool(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment) {
    // Static, so all calls in one process share one home folder, made on the first call, instead
    // of the user's.
    static const TemporaryDirectory home;
    ProgramOptions options;
    options.environment = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LANG=C.UTF-8",
                           "HOME=" + home.path()};
    options.environment->insert(options.environment->end(), environment.begin(), environment.end());
    // Building a package compresses the whole program: far more than the default allows on a
    // busy machine.
    options.timeout = std::chrono::seconds(600);
    return RunProgramCapturing(arguments, options);
}

std::string SourceFile(const std::string& relative) {
    return std::string(TIDEWELL_SOURCE_DIR) + "/" + relative;
}

std::string BuiltFile(const std::string& relative) {
    return std::string(TIDEWELL_BINARY_DIR) + "/" + relative;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // getline drops each line feed, so a trailing one adds no empty last line and empty text gives
    // no lines, e.g. "a\n\nb\n" gives {"a", "", "b"}.
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}
