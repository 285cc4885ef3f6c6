/*
 * Starts Python's http.server from an inline script on a free loopback port and reads back what it
 * recorded. The script appends one JSON object per request to requests.jsonl in state_, under a
 * lock because the threading server handles requests concurrently; Requests parses that file line
 * by line.
 */
#include "support/recording_web_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>

namespace {

/// Arguments: port, the file that receives one JSON line per request.
constexpr const char* kServerScript = R"(
import http.server, json, sys, threading
port, record = int(sys.argv[1]), sys.argv[2]
lock = threading.Lock()
class Recorder(http.server.BaseHTTPRequestHandler):
    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        entry = {"method": self.command, "path": self.path, "body": body,
                 "type": self.headers.get("Content-Type") or ""}
        with lock, open(record, "a") as out:
            out.write(json.dumps(entry) + "\n")
        self.send_response(200)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"OK")
    do_GET = answer
    do_POST = answer
    def log_message(self, *args):
        pass
http.server.ThreadingHTTPServer(("127.0.0.1", port), Recorder).serve_forever()
)";

}  // namespace

// The lambda gives the server's argument list for each port LoopbackDaemon tries; the script reads
// the port and the record file as sys.argv[1] and sys.argv[2].
RecordingWebServer::RecordingWebServer() {
    daemon_ = std::make_unique<LoopbackDaemon>(
        [&](int port) {
            return std::vector<std::string>{"/usr/bin/python3", "-c", kServerScript,
                                            std::to_string(port), state_ / "requests.jsonl"};
        },
        state_ / "server.log");
}

std::string RecordingWebServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(daemon_->port()) + "/" + path;
}

std::vector<RecordedRequest> RecordingWebServer::Requests() const {
    std::vector<RecordedRequest> requests;
    std::ifstream in(state_ / "requests.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        // A malformed line gives an empty object and so an all-empty request; the fields map to
        // method, path, body and contentType, the last from "type".
        const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        requests.push_back(
            {entry["method"].toString().toStdString(), entry["path"].toString().toStdString(),
             entry["body"].toString().toStdString(), entry["type"].toString().toStdString()});
    }
    return requests;
}
