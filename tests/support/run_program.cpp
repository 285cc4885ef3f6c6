#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int RunProgram(const std::vector<std::string>& arguments, std::string* output,
               const std::string& input) {
    int toChild[2];
    int fromChild[2];
    if (arguments.empty() || ::pipe2(toChild, O_CLOEXEC) != 0) {
        return -1;
    }
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // The input is small (a password line); a pipe takes it whole.
    if (spawned == 0 && !input.empty()) {
        const ssize_t written = ::write(toChild[1], input.data(), input.size());
        (void)written;
    }
    ::close(toChild[1]);
    std::string collected;
    char buffer[4096];
    ssize_t got;
    while (spawned == 0 && (got = ::read(fromChild[0], buffer, sizeof buffer)) > 0) {
        collected.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fromChild[0]);
    if (output != nullptr) {
        *output = collected;
    }
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}
