#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "transfer/ftp_url.h"

/// A failed internet operation: the session could not be opened or the connection failed.
/// Its text never holds the password.
class CInternetException : public std::runtime_error {
public:
    CInternetException(int errorCode, const std::string& message)
        : std::runtime_error(message), errorCode_(errorCode) {}
    /// The transfer library's error code, or -1 for errors found before any connection.
    int errorCode() const { return errorCode_; }

private:
    int errorCode_;
};

/// How long FTP operations may take before they fail.
struct FtpTimeouts {
    /// Until the control connection is open and logged in, and until the server has opened the
    /// data connection.
    std::chrono::milliseconds connect{std::chrono::seconds(30)};
    /// A transfer or a server reply without any progress for this long fails.
    std::chrono::milliseconds stall{std::chrono::seconds(60)};
};

/// Replaces the timeouts for later connections (tests shorten them); returns the previous ones.
FtpTimeouts SetFtpTimeouts(FtpTimeouts timeouts);
FtpTimeouts GetFtpTimeouts();

/// Initialises the transfer library once per process; false when that failed. Call before the
/// first session, on the user-interface thread while no other thread uses the library.
bool AfxSocketInit();

class CFtpConnection;

/// An internet session: the agent that opens FTP connections.
class CInternetSession {
public:
    /// Opens the session; raises CInternetException when it cannot be opened.
    explicit CInternetSession(std::string agentName);
    ~CInternetSession();
    CInternetSession(const CInternetSession&) = delete;
    CInternetSession& operator=(const CInternetSession&) = delete;

    /// Connects to `server` ("host", "host:port", "[ipv6]:port") and logs in with `user` and
    /// `password`, directly (never through a proxy). `port` 0 stands for the port in `server`,
    /// else 21. Active mode unless `passive`. Raises CInternetException when the server cannot be
    /// reached or refuses the login.
    std::unique_ptr<CFtpConnection> GetFtpConnection(const std::string& server,
                                                     const std::string& user,
                                                     const std::string& password, int port = 0,
                                                     bool passive = false);
    void Close();

private:
    std::string agentName_;
};

/// One logged-in FTP connection. The user name and password are handed to the transfer library
/// as options, never inside a URL.
class CFtpConnection {
public:
    ~CFtpConnection();
    CFtpConnection(const CFtpConnection&) = delete;
    CFtpConnection& operator=(const CFtpConnection&) = delete;

    /// Changes the remote current directory; relative to the login directory unless it starts
    /// with "/". Returns false when the server refuses it.
    bool SetCurrentDirectory(const std::string& directory);
    /// Uploads the local file under `remoteName` into the current remote directory, in binary.
    /// Returns true only when the server confirmed the whole file.
    bool PutFile(const std::string& localPath, const std::string& remoteName);
    void Close();

private:
    friend class CInternetSession;
    struct Handle;
    CFtpConnection(std::unique_ptr<Handle> handle, FtpServerAddress address);

    std::unique_ptr<Handle> handle_;
    FtpServerAddress address_;
    /// The URL path of the current remote directory ("/" is the login directory).
    std::string directoryPath_ = "/";
};
