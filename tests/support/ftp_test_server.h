#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

#include "support/temporary_directory.h"

/// A real FTP server (pyftpdlib, run by /usr/bin/python3) on 127.0.0.1 with a free port and a
/// temporary home directory, for one user. Started by the constructor within a bounded wait,
/// killed by the destructor.
class FtpTestServer {
public:
    FtpTestServer(std::string user, std::string password);
    /// A server that behaves as `options` ask, e.g. {"--no-size"} or {"--active", "refuse"};
    /// tests/support/ftp_server.py lists them.
    FtpTestServer(std::string user, std::string password, std::vector<std::string> options);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    /// False when the server could not be started (the test has failed then).
    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    /// "127.0.0.1:<port>", as typed into the "FTP Server" field.
    std::string address() const;
    /// The user's home directory on disk: the login directory and the root of absolute paths.
    const std::string& home() const { return home_.path(); }
    /// The lines logged so far: "CONNECT", "STOR-BEGIN name", "STOR-END name",
    /// "STOR-INCOMPLETE name".
    std::vector<std::string> Events() const;
    /// How many uploads the server has begun ("STOR-BEGIN" events).
    long Uploads() const;

private:
    TemporaryDirectory home_;
    TemporaryDirectory state_;
    pid_t pid_ = -1;
    int stdinPipe_ = -1;
    int port_ = 0;
};

/// A port on 127.0.0.1 that accepts connections but never says anything: an FTP server that
/// hangs. Closed by the destructor.
class SilentTcpServer {
public:
    SilentTcpServer();
    ~SilentTcpServer();
    SilentTcpServer(const SilentTcpServer&) = delete;
    SilentTcpServer& operator=(const SilentTcpServer&) = delete;

    std::string address() const;

private:
    int socket_ = -1;
    int port_ = 0;
};

/// "127.0.0.1:<port>" of a port where nothing listens.
std::string ClosedPortAddress();
