/*
 * Starts a helper program that must listen on a free loopback port, retries with new ports, and
 * stops the program on destruction. FreeLoopbackPort asks the kernel for a port and releases it.
 * The caller's function builds the argument list for that port. The child is spawned with stdin
 * from /dev/null and with stdout and stderr appended to a log. AcceptsConnections is then polled
 * until the child listens, exits or times out.
 */
#include "support/loopback_daemon.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "support/temporary_directory.h"

extern char** environ;

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(15);
constexpr int kPortAttempts = 3;

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

}  // namespace

int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    int port = 0;
    // Binding to port 0 makes the kernel pick a free port. Closing releases it, so another process
    // may take it before the daemon binds it.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

bool AcceptsConnections(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = LoopbackAddress(port);
    // A completed connect means something is listening on the port.
    const bool connected =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return connected;
}

LoopbackDaemon::LoopbackDaemon(
    const std::function<std::vector<std::string>(int port)>& argumentsForPort,
    const std::string& logPath) {
    // Makes up to kPortAttempts tries, each with a fresh port, and stops once one listens; a child
    // that ended, for example because its port was taken, leads to the next try.
    for (int attempt = 0; attempt < kPortAttempts && port_ == 0; ++attempt) {
        const int port = FreeLoopbackPort();
        std::vector<std::string> arguments = argumentsForPort(port);
        std::vector<char*> argv;
        // argv points into arguments, which lives until posix_spawn has returned.
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        // File actions run in order, so stderr joins the log only after stdout is opened; O_APPEND
        // keeps the output of every try in the one log.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // A failed spawn does not depend on the port, so no retry follows.
        if (spawned != 0) {
            pid_ = -1;
            ADD_FAILURE() << "cannot start " << arguments[0] << ": " << std::strerror(spawned);
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (AcceptsConnections(port)) {
                port_ = port;
                break;
            }
            // WNOHANG checks without blocking whether the child has already ended.
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;  // it ended: the port was taken meanwhile, or the configuration
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (port_ == 0 && pid_ > 0) {  // still silent at the deadline
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    // Every try has failed. The log holds the output of all of them, and argumentsForPort(0) only
    // supplies the program's name.
    if (port_ == 0) {
        ADD_FAILURE() << argumentsForPort(0).front() << " did not start: " << ReadFile(logPath);
    }
}

LoopbackDaemon::~LoopbackDaemon() {
    // SIGTERM, then waitpid reaps the child.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}
