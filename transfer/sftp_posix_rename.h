#pragma once

#include <chrono>
#include <memory>
#include <string>

/// Where and as whom a second SSH session logs in: the server and account of an SFTP
/// connection that is already logged in.
struct SshSessionLogin {
    /// The host without brackets or URL encoding, and its port.
    std::string host;
    int port = 22;
    std::string user;
    /// The known_hosts file and the name it knows the server by (see KnownHostsName).
    std::string knownHostsPath;
    std::string knownHostsName;
    /// "host:port" and the canonical server field, as reasons and refused peers name them.
    std::string hostAndPort;
    std::string server;
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(30)};
    std::chrono::milliseconds stallTimeout{std::chrono::seconds(60)};
};

/// A second SFTP session beside the transfer library's own, for the one request that library
/// cannot send: OpenSSH's "posix-rename@openssh.com", which renames a file over an existing
/// one in one step, where the protocol's own rename refuses an existing target. The session
/// accepts the server exactly as the transfer's SFTP connections do (only a host key that
/// known_hosts holds for it; an unknown, changed or revoked key is refused with the same
/// reason) and logs in with the same account: the password (then keyboard-interactive with
/// it), else the user's keys (~/.ssh/id_ed25519, id_ecdsa, id_rsa) and the SSH agent. No
/// ssh_config file is read: nothing there changes the host, the port or runs a command.
/// The SSH library carries the session; the SFTP requests are written here (see
/// sftp_packets.h), since the library's own SFTP rename sends only the protocol's rename.
class SftpPosixRename {
public:
    enum class Readiness {
        kReady,        ///< logged in, and the server offers the request
        kNotOffered,   ///< logged in, but the server does not offer the request
        kUnavailable,  ///< the session could not be opened or logged in
        kRefusedHost,  ///< the server's host key was refused; nothing was sent to it
    };

    SftpPosixRename();
    ~SftpPosixRename();
    SftpPosixRename(const SftpPosixRename&) = delete;
    SftpPosixRename& operator=(const SftpPosixRename&) = delete;

    /// Opens the session when it is not open (or the server closed it) and says whether
    /// renames can be sent; `reason` says why not. A server found not to offer the request, or
    /// a session that could not be opened, is not tried again: the answer is kept.
    Readiness Prepare(const SshSessionLogin& login, const std::string& password,
                      std::string& reason);
    enum class RenameResult {
        kRenamed,  ///< the server renamed the file
        kRefused,  ///< the server answered with a refusal
        kNotSent,  ///< the session had failed before the request went out: nothing happened
        kLost,     ///< the session failed after the request went out: it may have happened
    };
    /// Renames `from` over `to` (paths as the server takes them, relative ones below the
    /// login folder) in one step; only after Prepare said kReady. Unless renamed, `reason`
    /// holds the server's refusal or the failure. A failed session is closed; the next Prepare
    /// opens a new one.
    RenameResult Rename(const std::string& from, const std::string& to, std::string& reason);

    /// The request's name, as notes name it.
    static constexpr const char* kRequestName = "posix-rename@openssh.com";

private:
    struct Session;
    std::unique_ptr<Session> session_;
    /// The answer kept once the server was found not to offer the request, or the session
    /// failed; kReady while none is kept.
    Readiness kept_ = Readiness::kReady;
    std::string keptReason_;
};
