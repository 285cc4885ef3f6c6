#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/loopback_daemon.h"
#include "support/temporary_directory.h"

/// One request the recording web server received.
struct RecordedRequest {
    std::string method;
    /// The path with its query, as the request line named it.
    std::string path;
    std::string body;
    std::string contentType;
};

/// A web server (Python's http.server, run by /usr/bin/python3) on 127.0.0.1 with a free port
/// that answers every GET and POST with 200 and keeps each request, in the order they came:
/// a web hook's or a dead-man monitor's receiving end for the tests.
class RecordingWebServer {
public:
    RecordingWebServer();

    bool running() const { return daemon_ != nullptr && daemon_->port() > 0; }
    /// "http://127.0.0.1:<port>/" + `path`.
    std::string Url(const std::string& path) const;
    /// The requests received so far.
    std::vector<RecordedRequest> Requests() const;

private:
    TemporaryDirectory state_;
    std::unique_ptr<LoopbackDaemon> daemon_;
};
