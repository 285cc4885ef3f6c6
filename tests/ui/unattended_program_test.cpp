// The program run by the test as nobody watches it: --json output read by a JSON parser, mail
// and web-hook notices about failures and recoveries, dead-man pings, and --serve telling a
// service manager it is ready. Every server is real and on 127.0.0.1.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/event_loop.h"
#include "support/ftp_test_server.h"
#include "support/http_test_server.h"
#include "support/recording_web_server.h"
#include "support/run_program.h"
#include "support/smtp_test_server.h"
#include "support/temporary_directory.h"
#include "support/test_certificates.h"
#include "tests/ui/program_home_fixture.h"

namespace {

constexpr const char* kUser = "webmaster";
constexpr const char* kPassword = "pw-Unw4tched";
constexpr const char* kMailUser = "mailer";
constexpr const char* kMailPassword = "mail-Pw9";

/// Every line of `out` read as a JSON object; a line that is none fails the test.
std::vector<QJsonObject> JsonLines(const std::string& out) {
    std::vector<QJsonObject> objects;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        EXPECT_NE(end, std::string::npos) << "the last line has no line feed: " << out;
        const std::string line = out.substr(start, end - start);
        QJsonParseError error{};
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
        EXPECT_TRUE(document.isObject()) << line;
        objects.push_back(document.object());
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return objects;
}

void ExpectKeys(const QJsonObject& object, const std::vector<const char*>& keys) {
    for (const char* key : keys) {
        EXPECT_TRUE(object.contains(key))
            << key << " missing in "
            << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    }
}

std::string Text(const QJsonValue& value) {
    return value.toString().toStdString();
}

/// A fresh home with XDG folders, an FTP server whose password ~/.netrc holds, and job files.
class UnattendedProgramTest : public ProgramHomeTest {
protected:
    // "intruder" has a wrong password: its runs fail at the login.
    UnattendedProgramTest()
        : ProgramHomeTest(kUser, kPassword,
                          "machine 127.0.0.1 login intruder password nope\n"
                          "machine 127.0.0.1 login " +
                              std::string(kMailUser) + " password " + kMailPassword + "\n") {}

    /// The job `name` that uploads `source` (in the site folder) as `user`, with `extra` keys.
    void WriteJob(const std::string& name, const std::string& extra = "",
                  const std::string& user = kUser, const std::string& source = "") const {
        const std::string page = site / (source.empty() ? name + ".html" : source);
        std::filesystem::create_directories(std::filesystem::path(page).parent_path());
        WriteFile(page, "<p>" + name + "</p>");
        WriteJobFile(name, JobFields(page, user) + extra);
    }

    std::string RunLog() const { return ReadFile(home / "state/tidewell/tidewell.log"); }
};

TEST_F(UnattendedProgramTest, JsonOutputOfRunsJobsAndHistoryParsesWithTheDocumentedKeys) {
    // A source folder named with a control character and a byte that is no UTF-8.
    WriteJob("prices", "KEEP=3\r\n", kUser, "odd\x01\xff/prices.html");
    WriteJob("refused", "", "intruder");
    WriteJob("resting", "ENABLED=0\r\n");
    WriteJob("broken", "MODE=Weekly\r\n");

    const ProgramRun runs = Run({"--run-once", "--all-jobs", "--json"});
    EXPECT_EQ(runs.status, 1) << runs.err;
    const std::vector<QJsonObject> outcomes = JsonLines(runs.out);
    ASSERT_EQ(outcomes.size(), 3u) << runs.out;  // broken, prices, refused: by name
    for (const QJsonObject& run : outcomes) {
        ExpectKeys(run, {"job", "settings", "outcome", "reason", "time", "trigger", "source",
                         "page", "bytes", "replacements", "duration_ms", "public_url", "live",
                         "notes", "version"});
    }
    EXPECT_EQ(Text(outcomes[0]["job"]), "broken");
    EXPECT_EQ(Text(outcomes[0]["outcome"]), "Error");
    EXPECT_NE(Text(outcomes[0]["reason"]).find("MODE=Weekly"), std::string::npos);
    EXPECT_EQ(Text(outcomes[1]["outcome"]), "Completed");
    EXPECT_EQ(Text(outcomes[1]["reason"]), "");
    EXPECT_EQ(Text(outcomes[1]["page"]), "prices.html");
    EXPECT_EQ(Text(outcomes[1]["source"]), site / "odd\x01\\xff/prices.html");
    EXPECT_EQ(outcomes[1]["bytes"].toInt(), 13);
    EXPECT_EQ(Text(outcomes[1]["trigger"]), "command line");
    EXPECT_TRUE(QDateTime::fromString(outcomes[1]["time"].toString(), Qt::ISODate).isValid());
    EXPECT_EQ(Text(outcomes[2]["outcome"]), "Error");
    EXPECT_NE(Text(outcomes[2]["reason"]).find("Login refused"), std::string::npos);

    // Without --json the lines are as they were.
    const ProgramRun again = Run({"--run-once", "--job", "prices"});
    EXPECT_EQ(again.out, "prices: Completed\n");

    const ProgramRun list = Run({"--list-jobs", "--json"});
    EXPECT_EQ(list.status, 0) << list.err;
    const std::vector<QJsonObject> jobs = JsonLines(list.out);
    ASSERT_EQ(jobs.size(), 4u) << list.out;
    for (const QJsonObject& job : jobs) {
        ExpectKeys(job, {"job", "file", "enabled", "schedule", "next", "last", "error"});
    }
    EXPECT_NE(Text(jobs[0]["error"]).find("MODE=Weekly"), std::string::npos);
    EXPECT_EQ(Text(jobs[1]["job"]), "prices");
    EXPECT_EQ(Text(jobs[1]["schedule"]), "Daily 00:00:00");
    EXPECT_TRUE(QDateTime::fromString(jobs[1]["next"].toString(), Qt::ISODate).isValid());
    EXPECT_EQ(Text(jobs[1]["last"].toObject()["outcome"]), "Completed");
    EXPECT_TRUE(QDateTime::fromString(jobs[1]["last"].toObject()["time"].toString(), Qt::ISODate)
                    .isValid());
    EXPECT_EQ(Text(jobs[2]["last"].toObject()["outcome"]), "Error");
    EXPECT_FALSE(jobs[3]["enabled"].toBool());
    EXPECT_TRUE(jobs[3]["next"].isNull());
    EXPECT_TRUE(jobs[3]["last"].isNull());

    const ProgramRun history = Run({"--history", "--job", "prices", "--json"});
    EXPECT_EQ(history.status, 0) << history.err;
    const std::vector<QJsonObject> versions = JsonLines(history.out);
    ASSERT_EQ(versions.size(), 1u) << history.out;  // published twice, unchanged: one version
    ExpectKeys(versions[0], {"job", "version", "time", "size", "sha256", "replacements", "live"});
    EXPECT_EQ(versions[0]["version"].toInt(), 1);
    EXPECT_EQ(versions[0]["size"].toInt(), 13);
    EXPECT_TRUE(versions[0]["live"].toBool());
    EXPECT_EQ(Run({"--history", "--job", "resting", "--json"}).out, "");

    // A settings file of its own: no job, the file named.
    const std::string settings = site / "Setting.ini";
    WriteFile(settings, ReadFile(home / "config/tidewell/jobs/resting.ini"));
    const ProgramRun once = Run({"--run-once", "--settings", settings, "--json"});
    EXPECT_EQ(once.status, 0) << once.err;
    const std::vector<QJsonObject> single = JsonLines(once.out);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_TRUE(single[0]["job"].isNull());
    EXPECT_EQ(Text(single[0]["settings"]), settings);
    EXPECT_EQ(Run({"--serve", "--json"}).status, 2);
}

TEST_F(UnattendedProgramTest, FailuresAndRecoveriesAreToldOnceEachAndPingsComeInOrder) {
    SmtpTestServer mail(kMailUser, kMailPassword);
    RecordingWebServer web;
    ASSERT_TRUE(mail.running());
    ASSERT_TRUE(web.running());
    // The mail server for every job comes from notify.ini; the job names its own targets.
    std::filesystem::create_directories(home / "config/tidewell");
    WriteFile(home / "config/tidewell/notify.ini",
              "[Setting]\r\nSMTP=" + mail.Url() + "\r\nSMTPUSER=" + kMailUser +
                  "\r\nMAILFROM=tidewell@example.test\r\nNOTIFY=mailto:nobody@example.test\r\n");
    const std::string keys = "NOTIFY=mailto:ops@example.test " + web.Url("hook") +
                             "\r\nPINGURL=" + web.Url("ping/abc/") + "\r\n";
    const std::vector<std::pair<const char*, int>> runs = {
        {"intruder", 1}, {"intruder", 1}, {kUser, 0}, {kUser, 0}};
    for (const auto& [user, status] : runs) {
        WriteJob("shop", keys, user);
        const ProgramRun run = Run({"--run-once", "--job", "shop"});
        EXPECT_EQ(run.status, status) << run.err;
    }

    const std::vector<ReceivedMail> mails = mail.Mails();
    ASSERT_EQ(mails.size(), 2u) << RunLog();
    EXPECT_EQ(mails[0].to, std::vector<std::string>{"ops@example.test"});
    EXPECT_EQ(mails[0].from, "tidewell@example.test");
    EXPECT_NE(mails[0].message.find("Subject: Tidewell: shop failed"), std::string::npos)
        << mails[0].message;
    EXPECT_NE(mails[0].message.find("Login refused"), std::string::npos) << mails[0].message;
    EXPECT_NE(mails[1].message.find("Subject: Tidewell: shop publishes again"), std::string::npos)
        << mails[1].message;

    std::vector<std::string> pings;
    std::vector<QJsonObject> hooks;
    for (const RecordedRequest& request : web.Requests()) {
        if (request.path == "/hook") {
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.contentType, "application/json");
            hooks.push_back(
                QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object());
        } else {
            pings.push_back(request.method + " " + request.path);
            if (request.path == "/ping/abc/fail") {
                EXPECT_NE(request.body.find("Login refused"), std::string::npos) << request.body;
            }
        }
    }
    EXPECT_EQ(pings, (std::vector<std::string>{"GET /ping/abc/start", "POST /ping/abc/fail",
                                               "GET /ping/abc/start", "POST /ping/abc/fail",
                                               "GET /ping/abc/start", "GET /ping/abc/",
                                               "GET /ping/abc/start", "GET /ping/abc/"}));
    ASSERT_EQ(hooks.size(), 2u);
    for (const QJsonObject& hook : hooks) {
        ExpectKeys(
            hook, {"job", "outcome", "reason", "time", "trigger", "page", "public_url", "version"});
        EXPECT_EQ(Text(hook["job"]), "shop");
    }
    EXPECT_EQ(Text(hooks[0]["outcome"]), "Error");
    EXPECT_EQ(Text(hooks[1]["outcome"]), "Completed");
    EXPECT_EQ(RunLog().find(kMailPassword), std::string::npos);
}

TEST_F(UnattendedProgramTest, TheMailLoginsPasswordMayComeFromTheKeyring) {
    if (!std::filesystem::exists("/usr/bin/gnome-keyring-daemon") ||
        !std::filesystem::exists("/usr/bin/dbus-run-session")) {
        GTEST_SKIP() << "gnome-keyring and dbus are not installed";
    }
    SmtpTestServer mail(kMailUser, kMailPassword);
    ASSERT_TRUE(mail.running());
    // ~/.netrc knows the FTP logins only.
    WriteFile(home / ".netrc", "machine 127.0.0.1 login intruder password nope\n");
    ::chmod((home / ".netrc").c_str(), 0600);
    WriteJob("shop",
             "NOTIFY=mailto:ops@example.test\r\nSMTP=" + mail.Url() + "\r\nSMTPUSER=" + kMailUser +
                 "\r\n",
             "intruder");
    const std::string program = TidewellProgram();
    ProgramOptions options;
    options.environment = Environment();
    options.timeout = std::chrono::seconds(90);
    const ProgramRun run = RunProgramCapturing(
        {"/usr/bin/dbus-run-session", "--", "/bin/bash", "-c",
         "printf 'keyring-pw' | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
         "printf '%s\\n' '" +
             std::string(kMailPassword) + "' | " + program + " --set-password --smtp " + kMailUser +
             "@127.0.0.1 && " + program + " --run-once --job shop"},
        options);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.out.find("shop: Error: Login refused"), std::string::npos) << run.out;
    const std::vector<ReceivedMail> mails = mail.Mails();
    ASSERT_EQ(mails.size(), 1u) << RunLog();
    EXPECT_NE(mails[0].message.find("Subject: Tidewell: shop failed"), std::string::npos);
    EXPECT_EQ(run.err.find(kMailPassword), std::string::npos);
}

TEST_F(UnattendedProgramTest, NoticesThatCannotBeSentCostTheRunNothingAndAreLogged) {
    // A hook whose certificate no authority of the system vouches for is not told either.
    TestCertificateAuthority authority;
    ASSERT_TRUE(authority.ok());
    HttpTestServer untrusted(site.path(), authority.IssueServerCertificate("127.0.0.1"));
    ASSERT_TRUE(untrusted.running());
    const int closed = FreeLoopbackPort();
    const std::string down = "http://user:hook-secret@127.0.0.1:" + std::to_string(closed);
    const std::string keys =
        "NOTIFY=" + down + "/hook " + untrusted.Url("hook") +
        " mailto:ops@example.test\r\nSMTP=smtp://127.0.0.1:" + std::to_string(closed) +
        "\r\nPINGURL=" + down + "/ping\r\n";
    const struct {
        const char* user;
        int status;
        const char* line;
    } cases[] = {{"intruder", 1, "shop: Error: Login refused"}, {kUser, 0, "shop: Completed"}};
    for (const auto& c : cases) {
        WriteJob("shop", keys, c.user);
        const ProgramRun run = Run({"--run-once", "--job", "shop"});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out.rfind(c.line, 0), 0u) << run.out;
    }
    const std::string log = RunLog();
    EXPECT_NE(log.find("for=\"shop\" notice=\"http://user:***@127.0.0.1:"), std::string::npos)
        << log;
    EXPECT_NE(log.find("notice=\"mailto:ops@example.test\" sent=no reason="), std::string::npos)
        << log;
    EXPECT_EQ(log.find("hook-secret"), std::string::npos) << log;
    const std::size_t tls = log.find("notice=\"" + untrusted.Url("hook") + "\" sent=no");
    ASSERT_NE(tls, std::string::npos) << log;
    EXPECT_NE(log.find("certificate", tls), std::string::npos) << log;
    // The notices' lines are no runs: the last run is still the completed one.
    const std::vector<QJsonObject> jobs = JsonLines(Run({"--list-jobs", "--json"}).out);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(Text(jobs[0]["last"].toObject()["outcome"]), "Completed");
}

/// A Unix datagram socket in a temporary folder: what systemd listens on as NOTIFY_SOCKET.
class NotifySocket {
public:
    explicit NotifySocket(const std::string& path) : path_(path) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        bound_ =
            fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~NotifySocket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool bound() const { return bound_; }
    /// Every datagram that arrived since the last call, joined by line feeds.
    std::string Received() {
        std::string all;
        char buffer[4096];
        for (ssize_t got; (got = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;) {
            all.append(buffer, static_cast<std::size_t>(got)).append("\n");
        }
        return all;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool bound_ = false;
};

TEST_F(UnattendedProgramTest, ServeTellsTheServiceManagerItIsReadyAndFeedsTheWatchdog) {
    // Its scheduled run pings as a run of --run-once does.
    RecordingWebServer web;
    ASSERT_TRUE(web.running());
    WriteJob("page", HoursAt(std::time(nullptr) + 5) + "PINGURL=" + web.Url("p") + "\r\n");
    NotifySocket socket(home / "notify.sock");
    ASSERT_TRUE(socket.bound());
    std::vector<std::string> environment = Environment();
    environment.push_back("NOTIFY_SOCKET=" + (home / "notify.sock"));
    environment.push_back("WATCHDOG_USEC=400000");
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> env;
        for (std::string& entry : environment) {
            env.push_back(entry.data());
        }
        env.push_back(nullptr);
        const std::string program = TidewellProgram();
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--serve"), nullptr};
        FILE* err = std::fopen((home / "serve.err").c_str(), "w");
        if (err != nullptr) {
            ::dup2(::fileno(err), 2);
        }
        ::execve(program.c_str(), argv, env.data());
        ::_exit(127);
    }
    std::string received;
    const bool heard = ProcessEventsUntil(
        [&] {
            received += socket.Received();
            return received.find("READY=1") != std::string::npos &&
                   received.find("WATCHDOG=1") != std::string::npos &&
                   received.find("STATUS=Last run: ") != std::string::npos &&
                   web.Requests().size() >= 2;
        },
        std::chrono::seconds(30));
    ::kill(pid, SIGTERM);
    int status = 0;
    ProcessEventsUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                       std::chrono::seconds(10));
    received += socket.Received();
    EXPECT_TRUE(heard) << received << ReadFile(home / "serve.err");
    EXPECT_NE(received.find("STATUS=Running the jobs of "), std::string::npos) << received;
    EXPECT_NE(received.find("STOPPING=1"), std::string::npos) << received;
    EXPECT_NE(received.find("STATUS=Last run: page: Completed"), std::string::npos) << received;
    const std::vector<RecordedRequest> pings = web.Requests();
    ASSERT_EQ(pings.size(), 2u);
    EXPECT_EQ(pings[0].path, "/p/start");
    EXPECT_EQ(pings[1].path, "/p");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
