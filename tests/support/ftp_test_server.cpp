#include "support/ftp_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

extern char** environ;

namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr auto kStartTimeout = std::chrono::seconds(20);

/// A socket on 127.0.0.1 with a free port, bound, not yet listening.
int BindLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname then reads the chosen one back.
    address.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "cannot bind a port on 127.0.0.1";
        return fd;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

FtpTestServer::FtpTestServer(std::string user, std::string password)
    : FtpTestServer(std::move(user), std::move(password), {}) {}

FtpTestServer::FtpTestServer(std::string user, std::string password,
                             std::vector<std::string> options) {
    int toChild[2];
    int fromChild[2];
    // O_CLOEXEC keeps these pipe ends out of the child; only the dup2 copies on stdin and stdout,
    // which do not carry that flag, are inherited.
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot create pipes for the FTP server";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    const std::string script = std::string(TIDEWELL_SOURCE_DIR) + "/tests/support/ftp_server.py";
    const std::string events = state_ / "events.log";
    // The pointers refer into script, home(), user, password, events and options, which all
    // outlive the posix_spawn call.
    std::vector<char*> arguments = {const_cast<char*>(kPython),
                                    const_cast<char*>(script.c_str()),
                                    const_cast<char*>(home().c_str()),
                                    user.data(),
                                    password.data(),
                                    const_cast<char*>(events.c_str())};
    for (std::string& option : options) {
        arguments.push_back(option.data());
    }
    arguments.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, kPython, &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // The parent closes the child's pipe ends so that reads see end of file once the child exits,
    // and keeps the write end of the child's stdin open until the destructor.
    stdinPipe_ = toChild[1];
    if (spawned != 0) {
        pid_ = -1;
        ::close(fromChild[0]);
        ADD_FAILURE() << "cannot start " << kPython << ": " << std::strerror(spawned);
        return;
    }
    // Wait, bounded, for the line "PORT <n>".
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    // Each poll waits at most for the time left before the deadline; a timeout, an error, end of
    // file or a first line feed ends the wait.
    while (output.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd ready{fromChild[0], POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[256];
        const ssize_t got = ::read(fromChild[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fromChild[0]);
    // Anything but a leading "PORT <n>" leaves port_ at 0, so running() is false; for example,
    // "PORT 2121\n" gives 2121.
    if (std::sscanf(output.c_str(), "PORT %d", &port_) != 1) {
        port_ = 0;
        ADD_FAILURE() << "the FTP server did not start (is python3-pyftpdlib installed?)";
    }
}

FtpTestServer::~FtpTestServer() {
    // SIGKILL, then waitpid reaps the child so that no zombie is left.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (stdinPipe_ >= 0) {
        ::close(stdinPipe_);
    }
}

std::string FtpTestServer::address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> FtpTestServer::Events() const {
    std::vector<std::string> lines;
    const std::string content = ReadFile(state_ / "events.log");
    std::size_t start = 0;
    // Splits on line feeds, and a final line feed adds no empty line, so "CONNECT\nSTOR-BEGIN a\n"
    // gives two lines.
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            end = content.size();
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

SilentTcpServer::SilentTcpServer() {
    socket_ = BindLoopback(port_);
    // The socket listens with a backlog of 8 but is never accepted from, so clients connect yet
    // receive no greeting.
    if (socket_ >= 0 && ::listen(socket_, 8) != 0) {
        ADD_FAILURE() << "cannot listen on 127.0.0.1";
    }
}

SilentTcpServer::~SilentTcpServer() {
    if (socket_ >= 0) {
        ::close(socket_);
    }
}

std::string SilentTcpServer::address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::string ClosedPortAddress() {
    int port = 0;
    const int fd = BindLoopback(port);
    ::close(fd);  // bound but never listening: connections to it are refused
    return "127.0.0.1:" + std::to_string(port);
}

long FtpTestServer::Uploads() const {
    const std::vector<std::string> events = Events();
    return std::count_if(events.begin(), events.end(), [](const std::string& event) {
        // rfind from position 0 can only match at the start, which makes this a prefix test.
        return event.rfind("STOR-BEGIN ", 0) == 0;
    });
}
