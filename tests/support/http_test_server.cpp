/*
 * Runs Python's http.server over one folder through a LoopbackDaemon, optionally with its socket
 * wrapped in TLS, and builds URLs for the port the daemon found.
 */
#include "support/http_test_server.h"

namespace {

/// http.server's own server, its socket inside TLS when a certificate is given. Arguments:
/// port, folder, certificate (may be empty).
constexpr const char* kServerScript = R"(
import functools, http.server, ssl, sys
port, folder, certificate = int(sys.argv[1]), sys.argv[2], sys.argv[3]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
if certificate:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate)
    server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
)";

}  // namespace

HttpTestServer::HttpTestServer(const std::string& folder, const std::string& certificate)
    : tls_(!certificate.empty()) {
    // The lambda captures folder and certificate by reference, and LoopbackDaemon calls it only
    // inside its own constructor. The log goes into state_, which is built first because it is
    // declared first.
    daemon_ = std::make_unique<LoopbackDaemon>(
        [&](int port) {
            return std::vector<std::string>{"/usr/bin/python3",   "-c",   kServerScript,
                                            std::to_string(port), folder, certificate};
        },
        state_ / "http.log");
}

std::string HttpTestServer::Url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(daemon_->port()) + "/" + path;
}
