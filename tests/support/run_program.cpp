/*
 * Runs a program to completion for a test, feeding its standard input from a file and taking its
 * two outputs into files of a temporary folder, and kills it past the timeout. RunProgramCapturing
 * does the work; RunProgram wraps it with default options except the input and joins the two
 * outputs into one text.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "support/temporary_directory.h"

extern char** environ;

namespace {

std::vector<char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& text : texts) {
        pointers.push_back(const_cast<char*>(text.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProgramRun RunProgramCapturing(const std::vector<std::string>& arguments,
                               const ProgramOptions& options) {
    ProgramRun run;
    // Empty arguments give status -1 and empty outputs without starting anything, since argv[0]
    // would not exist.
    if (arguments.empty()) {
        return run;
    }
    // Files rather than pipes: nothing can block however much the program prints.
    TemporaryDirectory files;
    const std::string inPath = files / "in";
    const std::string outPath = files / "out";
    const std::string errPath = files / "err";
    // The input, possibly empty, is written before the spawn, so the child reads all of it and
    // then end of file.
    WriteFile(inPath, options.input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
    std::vector<char*> argv = Pointers(arguments);
    // The environment's texts must outlive the spawn: keep them in a named copy.
    const std::vector<std::string> environment =
        options.environment.value_or(std::vector<std::string>{});
    std::vector<char*> envp = Pointers(environment);
    pid_t pid = -1;
    // Without an environment option the child inherits this process's environ; with one it gets
    // exactly those entries, and an empty list gives it no variables at all.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(),
                                    options.environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.err = "cannot start " + arguments[0];
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    int waitStatus = 0;
    // Polls every 5 ms. On the timeout the child is killed with SIGKILL and reaped, leaving status
    // -1 and err "timed out" with no output read.
    while (::waitpid(pid, &waitStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &waitStatus, 0);
            run.err = "timed out";
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
}

int RunProgram(const std::vector<std::string>& arguments, std::string* output,
               const std::string& input) {
    ProgramOptions options;
    options.input = input;
    const ProgramRun run = RunProgramCapturing(arguments, options);
    // Standard output comes first, then standard error, not interleaved as the program printed
    // them.
    if (output != nullptr) {
        *output = run.out + run.err;
    }
    return run.status;
}

std::string TidewellProgram() {
    return std::string(TIDEWELL_BINARY_DIR) + "/tidewell";
}
