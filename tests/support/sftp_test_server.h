#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "support/loopback_daemon.h"
#include "support/temporary_directory.h"
#include "support/test_account.h"

/// Makes an SSH key pair with ssh-keygen: the private key at `path`, the public one at
/// `path` + ".pub". `type` is "ed25519", "ecdsa" or "rsa". Reports a failure and returns
/// false when it cannot.
bool MakeSshKey(const std::string& path, const std::string& type = "ed25519");

/// The public half of the key pair whose private key is at `path`: "type base64".
std::string PublicSshKey(const std::string& path);

/// OpenSSH's sshd (/usr/sbin/sshd) on 127.0.0.1 with a free port, its own configuration and
/// host key, serving SFTP only. Every login starts in `home()`, a temporary folder. Started by
/// the constructor within a bounded wait, ended by the destructor.
class SftpTestServer {
public:
    struct Options {
        /// The user who logs in with a key (the user running the test) takes these public keys.
        std::string authorizedKeys;
        /// Another account that may log in with its password; null for none.
        const TestAccount* passwordAccount = nullptr;
        /// The host key to use (a private key file); empty makes a new ed25519 key.
        std::string hostKey;
        /// Further host keys the server holds (private key files), of other types.
        std::vector<std::string> moreHostKeys;
        /// The server offers no SFTP extension at all (its first reply is cut down), as servers
        /// other than OpenSSH's do.
        bool withoutExtensions = false;
        /// The server offers "posix-rename@openssh.com" but refuses every such request with
        /// "Permission denied".
        bool refusesPosixRename = false;
    };

    explicit SftpTestServer(const Options& options);
    ~SftpTestServer();
    SftpTestServer(const SftpTestServer&) = delete;
    SftpTestServer& operator=(const SftpTestServer&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    /// "sftp://127.0.0.1:<port>", as typed into the "FTP Server" field.
    std::string address() const;
    /// The folder every login starts in: relative paths on the server are below it.
    const std::string& home() const { return home_.path(); }
    /// The host key's public half, as ssh-keyscan would show it after the host name.
    std::string PublicHostKey() const;
    /// The known_hosts line that trusts this server's host key.
    std::string KnownHostsLine() const;
    /// OpenSSH's "SHA256:..." fingerprint of the host key.
    std::string HostKeyFingerprint() const;
    /// Makes the folder `name` below `home()`, writable by whoever logs in.
    std::string MakeFolder(const std::string& name) const;

private:
    /// The command every login runs: OpenSSH's SFTP server as the options want it.
    std::string SftpCommand(const Options& options) const;

    TemporaryDirectory home_;
    TemporaryDirectory state_;
    std::string hostKey_;
    std::unique_ptr<LoopbackDaemon> daemon_;
    int port_ = 0;
    uid_t writer_ = 0;
};
