#include "support/http_test_server.h"

HttpTestServer::HttpTestServer(const std::string& folder) {
    daemon_ = std::make_unique<LoopbackDaemon>(
        [&folder](int port) {
            return std::vector<std::string>{"/usr/bin/python3",   "-m",     "http.server",
                                            std::to_string(port), "--bind", "127.0.0.1",
                                            "--directory",        folder};
        },
        state_ / "http.log");
}

std::string HttpTestServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(daemon_->port()) + "/" + path;
}
