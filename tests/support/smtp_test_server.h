#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/loopback_daemon.h"
#include "support/temporary_directory.h"

/// One mail the SMTP test server accepted.
struct ReceivedMail {
    std::string from;
    std::vector<std::string> to;
    /// The whole message: headers, an empty line, the body.
    std::string message;
};

/// A mail server (Debian's python3-aiosmtpd, run by /usr/bin/python3) on 127.0.0.1 with a free
/// port that accepts every mail and keeps it. With a user it requires a login (AUTH PLAIN or
/// LOGIN, without TLS) with that user and password.
class SmtpTestServer {
public:
    SmtpTestServer(const std::string& user = "", const std::string& password = "");

    bool running() const { return daemon_ != nullptr && daemon_->port() > 0; }
    /// "smtp://127.0.0.1:<port>".
    std::string Url() const;
    /// The mails accepted so far, in the order they came.
    std::vector<ReceivedMail> Mails() const;

private:
    TemporaryDirectory state_;
    std::unique_ptr<LoopbackDaemon> daemon_;
};
