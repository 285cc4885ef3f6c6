/*
 * Runs a program to completion for a test with an exact environment, empty standard input and its
 * two outputs in files of a temporary folder, killing it past a timeout. Pointers builds the
 * null-terminated pointer arrays posix_spawn needs from strings that must stay alive until the
 * spawn returns.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "support/temporary_directory.h"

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

ProgramRun RunProgram(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, std::chrono::seconds timeout) {
    TemporaryDirectory outputs;
    const std::string outPath = outputs / "out";
    const std::string errPath = outputs / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptors 0, 1 and 2 are reopened on files rather than pipes, so it cannot
    // block on a full pipe while the parent only polls for its exit.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun run;
    if (spawned != 0) {
        run.err = "cannot start " + arguments[0];
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int waitStatus = 0;
    // waitpid returns 0 while the child runs; the loop polls every 10 ms. Past the deadline the
    // child is killed and reaped, leaving status -1 and no output read.
    while (::waitpid(pid, &waitStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &waitStatus, 0);
            run.err = "timed out";
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Death by a signal also gives -1.
    run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
}

std::string TidewellProgram() {
    return std::string(TIDEWELL_BINARY_DIR) + "/tidewell";
}
