#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

/// A free port on 127.0.0.1: bound by the system's choice, then released for a server.
int FreeLoopbackPort();
/// Whether something accepts TCP connections on 127.0.0.1 at `port`.
bool AcceptsConnections(int port);

/// A server program started by a test on a free port of 127.0.0.1. It is started with the
/// arguments that `argumentsForPort` gives for a port (the program's absolute path first), its
/// output going to `logPath`; when it ends before it accepts connections (the port was taken
/// meanwhile), another port is tried. Ended with SIGTERM by the destructor.
class LoopbackDaemon {
public:
    LoopbackDaemon(const std::function<std::vector<std::string>(int port)>& argumentsForPort,
                   const std::string& logPath);
    ~LoopbackDaemon();
    LoopbackDaemon(const LoopbackDaemon&) = delete;
    LoopbackDaemon& operator=(const LoopbackDaemon&) = delete;

    /// The port it accepts connections on; 0 when it did not start (the test has failed then).
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};
