/*
 * Runs an aiosmtpd mail server, written as an embedded Python script and started by
 * LoopbackDaemon, and reads back the mail it accepted. The constructor gives LoopbackDaemon a
 * command builder that receives the chosen port. The script appends one JSON object per accepted
 * message to mails.jsonl in the object's temporary directory, and Mails() parses that file line by
 * line. With a non-empty user the script demands a login with that user and password; with an
 * empty user it takes mail without one.
 */
#include "support/smtp_test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>

namespace {

/// Arguments: port, the file that receives one JSON line per mail, user, password.
constexpr const char* kServerScript = R"(
import json, sys, threading
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
port, record, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
lock = threading.Lock()
class Keeper:
    async def handle_DATA(self, server, session, envelope):
        entry = {"from": envelope.mail_from, "to": list(envelope.rcpt_tos),
                 "message": envelope.content.decode("utf-8", "replace")}
        with lock, open(record, "a") as out:
            out.write(json.dumps(entry) + "\n")
        return "250 OK"
def check(server, session, envelope, mechanism, auth_data):
    good = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user
            and auth_data.password.decode() == password)
    return AuthResult(success=good)
options = {}
if user:
    options = dict(authenticator=check, auth_required=True, auth_require_tls=False)
controller = Controller(Keeper(), hostname="127.0.0.1", port=port, **options)
controller.start()
threading.Event().wait()
)";

}  // namespace

SmtpTestServer::SmtpTestServer(const std::string& user, const std::string& password) {
    daemon_ = std::make_unique<LoopbackDaemon>(
        [&](int port) {
            // The script reads its four arguments from sys.argv in this order: port, record file,
            // user, password; an empty user leaves out the authenticator options.
            return std::vector<std::string>{
                "/usr/bin/python3",     "-c", kServerScript, std::to_string(port),
                state_ / "mails.jsonl", user, password};
        },
        state_ / "server.log");
}

std::string SmtpTestServer::Url() const {
    return "smtp://127.0.0.1:" + std::to_string(daemon_->port());
}

std::vector<ReceivedMail> SmtpTestServer::Mails() const {
    std::vector<ReceivedMail> mails;
    // Before the first mail arrives the file does not exist, the stream fails at once and the
    // result is empty.
    std::ifstream in(state_ / "mails.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        // A line that is not a JSON object gives an empty object, so the mail comes out with empty
        // fields rather than an error.
        const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        ReceivedMail mail;
        mail.from = entry["from"].toString().toStdString();
        for (const QJsonValue& to : entry["to"].toArray()) {
            mail.to.push_back(to.toString().toStdString());
        }
        mail.message = entry["message"].toString().toStdString();
        mails.push_back(std::move(mail));
    }
    return mails;
}
