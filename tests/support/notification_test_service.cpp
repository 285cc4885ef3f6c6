/*
 * Runs a private dbus-daemon and, on its bus, a Python notification service, both as child
 * processes whose standard error goes to logs in state_. The constructor writes the bus
 * configuration, spawns the daemon, reads the bus address it prints, then spawns the service with
 * that address in its environment and waits for its READY line; each wait ends after at most the
 * start timeout. Calls reads the service's record file calls.jsonl back, one JSON object per line.
 * The destructor closes the service's input, then terminates and reaps the service before the bus.
 */
#include "support/notification_test_service.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstring>

extern char** environ;

namespace {

// Bounds each FirstLine wait: the bus's address and the service's READY line must each arrive
// within it.
constexpr auto kStartTimeout = std::chrono::seconds(20);

/// Starts `arguments` (the program's absolute path first) with `environment` ("NAME=value"
/// entries), its standard error appended to `errorLog`, its standard input from a new pipe whose
/// writing end goes to `input` (or from /dev/null when `input` is null) and its standard output
/// into a new pipe whose reading end goes to `output`. The child's process id, or -1.
pid_t Spawn(std::vector<std::string> arguments, const std::vector<std::string>& environment,
            const std::string& errorLog, int* input, int& output) {
    // toChild stays at -1 when no input pipe is asked for. Both pipes are close-on-exec, so the
    // child keeps only the copies dup2 places on descriptors 0 and 1, which do not carry that
    // flag.
    int toChild[2] = {-1, -1};
    int fromChild[2];
    if ((input != nullptr && ::pipe2(toChild, O_CLOEXEC) != 0) ||
        ::pipe2(fromChild, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    // arguments is a by-value copy, so data() yields the writable char* that argv needs, and the
    // texts outlive the spawn.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno, hence strerror(spawned) below.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child's pipe ends are closed in the parent here; without closing fromChild[1], a read on
    // output would never see end of file when the child dies, and FirstLine would wait out the
    // whole timeout.
    if (input != nullptr) {
        ::close(toChild[0]);
        *input = toChild[1];
    }
    ::close(fromChild[1]);
    output = fromChild[0];
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << arguments[0] << ": " << std::strerror(spawned);
        return -1;
    }
    return pid;
}

/// The first line `fd` gives within the start timeout, without its line feed; closes `fd`.
std::string FirstLine(int fd) {
    // Reads chunks until a line feed is buffered, recomputing the time left each round so the
    // total wait never passes the deadline.
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (output.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        // A spent deadline, a poll timeout (0) or a poll error (-1) each end the wait with
        // whatever was read so far.
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[256];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // 0 is end of file: the child closed its output or exited.
        if (got <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    const std::size_t end = output.find('\n');
    // Without a line feed the result is empty, which callers treat as a failed start; text after
    // the first line is dropped. Example: chunks "REA" then "DY\nx" give "READY".
    return end == std::string::npos ? std::string() : output.substr(0, end);
}

/// This process's environment with DBUS_SESSION_BUS_ADDRESS set to `address`.
std::vector<std::string> EnvironmentWithBus(const std::string& address) {
    // Copies every entry except an existing DBUS_SESSION_BUS_ADDRESS and then appends the given
    // one, so exactly one such entry reaches the child.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // 25 is the length of the prefix including '=', so only that exact variable is dropped,
        // not one such as DBUS_SESSION_BUS_ADDRESS_X.
        if (std::strncmp(*entry, "DBUS_SESSION_BUS_ADDRESS=", 25) != 0) {
            environment.emplace_back(*entry);
        }
    }
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
    return environment;
}

// The guard matters: kill with -1 would signal every process this user may signal, and with 0 the
// whole process group. waitpid reaps the child so none is left behind as a zombie.
void End(pid_t pid) {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
}

}  // namespace

NotificationTestService::NotificationTestService() {
    // A bus of its own: it listens on a socket in this object's folder, lets every client own
    // any name, and starts no service on request (so no real desktop service answers instead).
    const std::string config = state_ / "bus.conf";
    WriteFile(config,
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig>\n"
              "  <type>session</type>\n"
              "  <listen>unix:path=" +
                  (state_ / "bus") +
                  "</listen>\n"
                  "  <auth>EXTERNAL</auth>\n"
                  "  <policy context=\"default\">\n"
                  "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                  "    <allow eavesdrop=\"true\"/>\n"
                  "    <allow own=\"*\"/>\n"
                  "  </policy>\n"
                  "</busconfig>\n");
    int busOutput = -1;
    // --print-address=1 makes the daemon print its address on standard output, which Spawn
    // connects to busOutput; the empty address replaces any inherited one, so the daemon is not
    // handed this process's session bus.
    busPid_ =
        Spawn({"/usr/bin/dbus-daemon", "--nofork", "--config-file=" + config, "--print-address=1"},
              EnvironmentWithBus(""), state_ / "bus.log", nullptr, busOutput);
    // A failed spawn leaves running_ false, and the test is already marked failed when posix_spawn
    // itself failed.
    if (busPid_ <= 0) {
        return;
    }
    address_ = FirstLine(busOutput);
    if (address_.empty()) {
        ADD_FAILURE() << "the private D-Bus session bus did not start (is dbus installed?) "
                      << ReadFile(state_ / "bus.log");
        return;
    }
    int serviceOutput = -1;
    // The service gets the new bus's address in its environment and keeps its standard input on a
    // pipe whose writing end stays in serviceInput_ until the destructor.
    servicePid_ =
        Spawn({"/usr/bin/python3",
               std::string(TIDEWELL_SOURCE_DIR) + "/tests/support/notification_service.py",
               state_ / "calls.jsonl"},
              EnvironmentWithBus(address_), state_ / "service.log", &serviceInput_, serviceOutput);
    if (servicePid_ <= 0) {
        return;
    }
    // The first output line must be exactly READY; any other line, end of file or the timeout
    // leaves running_ false.
    running_ = FirstLine(serviceOutput) == "READY";
    if (!running_) {
        ADD_FAILURE() << "the notification service did not start (is python3-gi installed?) "
                      << ReadFile(state_ / "service.log");
    }
}

NotificationTestService::~NotificationTestService() {
    // Closing the writing end first gives the service end of file on its standard input; the
    // service is then ended before the bus it is connected to.
    if (serviceInput_ >= 0) {
        ::close(serviceInput_);
    }
    End(servicePid_);
    End(busPid_);
}

// Rereads the whole file on each call, so the result holds every call recorded so far in file
// order.
std::vector<NotificationTestService::Call> NotificationTestService::Calls() const {
    std::vector<Call> calls;
    const std::string content = ReadFile(state_ / "calls.jsonl");
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            break;  // a line still being written
        }
        // A line that is not a JSON object gives an empty object, so its Call has empty texts and
        // timeout 0.
        const QJsonObject entry =
            QJsonDocument::fromJson(QByteArray::fromStdString(content.substr(start, end - start)))
                .object();
        Call call;
        call.app = entry.value("app").toString().toStdString();
        call.summary = entry.value("summary").toString().toStdString();
        call.body = entry.value("body").toString().toStdString();
        call.desktopEntry =
            entry.value("hints").toObject().value("desktop-entry").toString().toStdString();
        call.timeout = entry.value("timeout").toInt();
        calls.push_back(call);
        start = end + 1;
    }
    return calls;
}
