#pragma once

#include <memory>
#include <string>

#include "support/loopback_daemon.h"
#include "support/temporary_directory.h"

/// A web server (Python's http.server, run by /usr/bin/python3) on 127.0.0.1 with a free port,
/// serving the files of one folder: a page's public address for the tests. With a certificate
/// (one PEM file holding it and its key) it speaks HTTPS. Started by the constructor within a
/// bounded wait, ended by the destructor.
class HttpTestServer {
public:
    explicit HttpTestServer(const std::string& folder, const std::string& certificate = "");

    bool running() const { return daemon_ != nullptr && daemon_->port() > 0; }
    /// "http://127.0.0.1:<port>/" (or "https://...") + `path`.
    std::string Url(const std::string& path) const;

private:
    TemporaryDirectory state_;
    std::unique_ptr<LoopbackDaemon> daemon_;
    bool tls_ = false;
};
