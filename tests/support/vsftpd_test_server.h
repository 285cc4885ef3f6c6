#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "support/loopback_daemon.h"
#include "support/temporary_directory.h"
#include "support/test_account.h"

/// vsftpd (/usr/sbin/vsftpd) on 127.0.0.1 with a free port and its own configuration: the
/// FTP server most hosting runs. One account logs in with its password and starts in its home
/// folder, which the fixture makes writable for it. Started by the constructor within a bounded
/// wait, ended by the destructor. Needs root, as vsftpd does.
class VsftpdTestServer {
public:
    struct Options {
        /// The account that logs in; made with its home folder set to `home`.
        const TestAccount* account = nullptr;
        /// That account's home folder.
        std::string home;
        /// A PEM file with the server's certificate and key: the login and every transfer
        /// must then use TLS (explicit, after AUTH TLS). Empty: plain FTP only.
        std::string certificate;
    };

    explicit VsftpdTestServer(const Options& options);
    VsftpdTestServer(const VsftpdTestServer&) = delete;
    VsftpdTestServer& operator=(const VsftpdTestServer&) = delete;

    bool running() const { return daemon_ != nullptr && daemon_->port() > 0; }
    int port() const { return daemon_ != nullptr ? daemon_->port() : 0; }
    /// "127.0.0.1:<port>"; the server field adds the scheme.
    std::string address() const;
    /// What vsftpd logged: logins and transfers.
    std::string Log() const;
    /// How many uploads vsftpd logged as complete.
    std::size_t Uploads() const;

private:
    TemporaryDirectory state_;
    std::unique_ptr<LoopbackDaemon> daemon_;
};
