/*
 * Reports each run once it ends. RunReported wraps a run and appends it to the run log. It pings a
 * monitoring address at the start and the end, and keeps a per-job record of whether the last run
 * failed. When a run changes that record, it queues messages to web and mail targets. All sending
 * goes through NoticeOutbox on one background thread, in queue order, so a slow server never holds
 * up a run; a send that fails is written to the log as an unsent notice. WaitForReports lets the
 * program wait for the queue to empty before it ends.
 */
#include "workflow/run_report.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/file.h"
#include "platform/file_exception.h"
#include "platform/file_replacement.h"
#include "platform/local_clock.h"
#include "platform/printable_text.h"
#include "platform/secret_wipe.h"
#include "platform/user_folders.h"
#include "transfer/netrc.h"
#include "transfer/notice_delivery.h"
#include "workflow/json_records.h"
#include "workflow/keyring.h"
#include "workflow/notify_options.h"
#include "workflow/publish_options.h"
#include "workflow/run_log.h"
#include "workflow/state_record.h"

namespace {

/// The messages waiting to go out, sent one after another on a thread of their own, in the
/// order they were queued.
class NoticeOutbox {
public:
    // The sending thread is started on the first Post and detached. It keeps `this`, so the outbox
    // must outlive it. notify_all wakes Drain and any caller waiting in WaitUntilEmpty.
    void Post(std::function<void()> send) {
        const std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(send));
        if (!started_) {
            started_ = true;
            std::thread([this] { Drain(); }).detach();
        }
        changed_.notify_all();
    }

    // True once the queue is empty and no send is in progress; false when `limit` passes first. If
    // nothing was ever posted it returns true at once.
    bool WaitUntilEmpty(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return queue_.empty() && !sending_; });
    }

private:
    // Never returns. The lock is released while a send runs, so Post can queue more messages
    // meanwhile.
    void Drain() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !queue_.empty(); });
            std::function<void()> send = std::move(queue_.front());
            queue_.pop_front();
            // A popped message has left the queue but is not sent yet. Setting `sending_` before
            // unlocking keeps WaitUntilEmpty from reporting the queue done too early.
            sending_ = true;
            lock.unlock();
            send();
            lock.lock();
            sending_ = false;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    // Both flags are read and written only while holding `mutex_`.
    bool started_ = false;
    bool sending_ = false;
};

/// Lives as long as the process: its thread may still send while the program ends.
NoticeOutbox& Outbox() {
    static NoticeOutbox* outbox = new NoticeOutbox;
    return *outbox;
}

/// Who a run's messages and log lines are about: the job, or the settings file.
std::string Subject(const JobSettings& settings, const std::string& job) {
    // A job name wins. A run from the window with no settings path gets a fixed phrase instead.
    if (!job.empty()) {
        return job;
    }
    return settings.settingsPath.empty() ? std::string("the window's settings")
                                         : settings.settingsPath;
}

/// The file that says whether the job is failing; empty without a state folder.
std::string FailingStatePath(const JobSettings& settings) {
    const std::string folder = TidewellStateFolder();
    // One record per PublishStateName, kept in the "notify" subfolder of the state folder.
    return folder.empty() ? std::string() : folder + "/notify/" + PublishStateName(settings);
}

// Only "failing=1" counts as failing. A missing file, an unreadable file or any other value counts
// as not failing. At most 4096 bytes are read.
bool WasFailing(const std::string& path) {
    try {
        CFile file;
        file.Open(path, CFile::modeRead);
        std::string text(4096, '\0');
        text.resize(file.Read(text.data(), text.size()));
        return RecordField(text, "failing") == "1";
    } catch (const CFileException&) {
        return false;  // no run recorded yet: the first run counts as after a success
    }
}

// The record is replaced as a whole. If it cannot be written, the failure is swallowed and the run
// is unaffected.
void RememberFailing(const std::string& path, bool failing) {
    try {
        if (!MakeFolders(path.substr(0, path.rfind('/')), 0700)) {
            return;
        }
        const std::string text = std::string("failing=") + (failing ? "1" : "0") + "\n";
        ReplaceFileContent(path, text.data(), text.size());
    } catch (const CFileException&) {
        // Without the record the next run counts as the first: at worst one mail too many.
    }
}

/// `url` with `tail` added to its path ("https://host/ping/ID" + "/start"), before any query.
std::string PingAddress(const std::string& url, const std::string& tail) {
    const std::size_t query = std::min(url.find_first_of("?#"), url.size());
    std::string path = url.substr(0, query);
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return path + tail + url.substr(query);
}

// The target goes through NotifyAddressForDisplay before it is logged, so a password in it is not
// written.
void LogUnsent(const std::string& subject, const std::string& target, const std::string& reason) {
    AppendUnsentNotice(CurrentTime(), subject, NotifyAddressForDisplay(target), reason);
}

// Everything is captured by value because the send runs later on the outbox thread. An empty body
// is sent with no content type.
void PostPing(const std::string& subject, const std::string& address, const std::string& body) {
    Outbox().Post([subject, address, body] {
        const std::string problem =
            SendWebRequest(address, body, body.empty() ? "" : "text/plain; charset=utf-8");
        if (!problem.empty()) {
            LogUnsent(subject, address, problem);
        }
    });
}

std::string HostOfSmtpServer(const std::string& url) {
    const std::size_t start = url.find("://");
    if (start == std::string::npos) {
        return {};
    }
    std::string host = url.substr(start + 3);
    host = host.substr(0, host.find('/'));
    host = host.substr(host.rfind('@') + 1);
    if (!host.empty() && host.front() == '[') {
        return host.substr(1, host.find(']') - 1);
    }
    return host.substr(0, host.find(':'));
}

/// The SMTP login's password: ~/.netrc's for the mail server, else the keyring's entry
/// SmtpKeyringKey(user, host); empty when neither has one. The keyring answers on the thread
/// of the program's event loop: a run on a worker thread asks it there and waits (that thread
/// never waits for a run).
std::string SmtpPassword(const std::string& server, const std::string& user) {
    const std::string host = HostOfSmtpServer(server);
    if (std::optional<std::string> password = NetrcPassword(host, user)) {
        return std::move(*password);
    }
    // Without an application object there is no event-loop thread to ask, so the keyring is not
    // read.
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return {};
    }
    KeyringAnswer answer;
    const auto ask = [&] { answer = ReadKeyringSecret(SmtpKeyringKey(user, host)); };
    // A blocking queued call from the event-loop thread to itself would deadlock, so the keyring
    // is asked directly there. From any other thread this call waits until `ask` has run, which is
    // why capturing `answer` by reference holds up.
    if (QThread::currentThread() == application->thread()) {
        ask();
    } else {
        QMetaObject::invokeMethod(application, ask, Qt::BlockingQueuedConnection);
    }
    return answer.password ? std::move(*answer.password) : std::string();
}

std::string MailSubject(RunNotice notice, const std::string& subject) {
    return "Tidewell: " + subject + (notice == RunNotice::Failure ? " failed" : " publishes again");
}

// The source shown falls back to the settings' source when the outcome does not carry one.
std::string MailBody(RunNotice notice, const UpdateOutcome& outcome, const JobSettings& settings,
                     const std::string& subject) {
    std::string body = notice == RunNotice::Failure
                           ? "The run of " + subject + " failed; runs that fail after it are " +
                                 "not told again.\n\n"
                           : "The run of " + subject + " completed after failures.\n\n";
    body += "Outcome: " + PrintableText(DescribeOutcome(outcome)) + "\n";
    body += "Time: " + LocalTimestamp(outcome.started) + "\n";
    body += std::string("Trigger: ") + TriggerName(outcome.trigger) + "\n";
    body += "Source: " +
            PrintableText(outcome.sourcePath.empty() ? settings.sourcePath : outcome.sourcePath) +
            "\n";
    if (!settings.publish.publicUrl.empty()) {
        body += "Public address: " + NotifyAddressForDisplay(settings.publish.publicUrl) + "\n";
    }
    return body;
}

// Compares the first seven characters without regard to case, so "MAILTO:x" matches. A target
// shorter than seven characters cannot match.
bool IsMailTarget(const std::string& target) {
    std::string scheme = target.substr(0, 7);
    for (char& c : scheme) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme == "mailto:";
}

// Each non-mail target is posted the run's JSON. Mail targets share one MailServer, built on the
// first mail target, so the password is looked up once. Without an SMTP setting, each mail target
// is logged as unsent and the loop moves on.
void PostNotices(RunNotice notice, const NotifyOptions& options, const UpdateOutcome& outcome,
                 const JobSettings& settings, const std::string& subject) {
    const std::string json = RunJson(outcome, settings);
    std::optional<MailServer> mailServer;
    for (const std::string& target : options.targets.value_or(std::vector<std::string>())) {
        if (!IsMailTarget(target)) {
            Outbox().Post([subject, target, json] {
                const std::string problem = SendWebRequest(target, json, "application/json");
                if (!problem.empty()) {
                    LogUnsent(subject, target, problem);
                }
            });
            continue;
        }
        if (options.smtpServer.value_or("").empty()) {
            LogUnsent(subject, target, "no mail server is set (SMTP=smtp://host:port)");
            continue;
        }
        if (!mailServer) {
            mailServer.emplace();
            mailServer->url = *options.smtpServer;
            mailServer->tlsRequired = options.smtpTlsRequired.value_or(false);
            mailServer->user = options.smtpUser.value_or("");
            if (!mailServer->user.empty()) {
                mailServer->password = SmtpPassword(mailServer->url, mailServer->user);
            }
        }
        // The buffer is zeroed and one byte is held back, so the name stays terminated even when
        // gethostname cuts it short.
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        const std::string from = options.mailFrom.value_or("").empty()
                                     ? "tidewell@" + std::string(host)
                                     : *options.mailFrom;
        const std::string subjectLine = MailSubject(notice, subject);
        const std::string body = MailBody(notice, outcome, settings, subject);
        // Each message gets its own copy of the server, password included. `mutable` lets the
        // lambda wipe that copy right after sending.
        Outbox().Post([subject, target, server = *mailServer, from, subjectLine, body]() mutable {
            // substr(7) drops "mailto:" and leaves the address.
            const std::string problem = SendMail(server, from, target.substr(7), subjectLine, body);
            WipeSecret(server.password);
            if (!problem.empty()) {
                LogUnsent(subject, target, problem);
            }
        });
    }
    // The queued messages keep their own copies, so this local one can be wiped once everything is
    // posted.
    if (mailServer) {
        WipeSecret(mailServer->password);
    }
}

}  // namespace

// Example: user "u" on host "h" gives "smtp:u@h", the key SmtpPassword looks up.
std::string SmtpKeyringKey(const std::string& user, const std::string& host) {
    return "smtp:" + user + "@" + host;
}

// Only a change of state sends a notice. A failure after a success gives Failure, a success after
// a failure gives Recovery, and a repeated failure or a repeated success gives None.
RunNotice NoticeFor(bool wasFailing, const UpdateOutcome& outcome) {
    if (!outcome.Completed()) {
        return wasFailing ? RunNotice::None : RunNotice::Failure;
    }
    return wasFailing ? RunNotice::Recovery : RunNotice::None;
}

ReportedRun RunReported(const JobSettings& settings, const std::string& job,
                        const std::function<UpdateOutcome()>& run) {
    const std::string subject = Subject(settings, job);
    NotifyOptions options = settings.notify;
    // An unreadable shared notify file is logged as unsent under that file's path, and the job's
    // own options are used alone.
    try {
        options = MergeNotifyOptions(settings.notify, ReadSharedNotifyOptions());
    } catch (const CFileException& error) {
        LogUnsent(subject, SharedNotifyFilePath(), error.Describe());
    }
    const std::string pingUrl = options.pingUrl.value_or("");
    if (!pingUrl.empty()) {
        // The start ping is queued before the run, so it goes out while the run works.
        PostPing(subject, PingAddress(pingUrl, "/start"), "");
    }

    ReportedRun reported;
    reported.outcome = run();
    if (!job.empty()) {
        // The job name is set before logging so that the log line carries job=, which
        // LastOutcomeOfJob looks for.
        reported.outcome.job = job;
    }
    const UpdateOutcome& outcome = reported.outcome;
    reported.logged = AppendRunLog(outcome);

    if (!pingUrl.empty()) {
        // A completed run pings the plain address. A failed one pings "/fail" with the reason as
        // the body.
        if (outcome.Completed()) {
            PostPing(subject, pingUrl, "");
        } else {
            PostPing(subject, PingAddress(pingUrl, "/fail"), outcome.reason + "\n");
        }
    }
    const std::string statePath = FailingStatePath(settings);
    // Without a state folder there is no failing record and no notice; the log line and pings have
    // already gone.
    if (statePath.empty()) {
        return reported;
    }
    const bool wasFailing = WasFailing(statePath);
    // The record is written only when the state changes.
    if (wasFailing != !outcome.Completed()) {
        RememberFailing(statePath, !outcome.Completed());
    }
    const RunNotice notice = NoticeFor(wasFailing, outcome);
    // A notice is sent only when at least one target is set.
    if (notice != RunNotice::None && options.targets && !options.targets->empty()) {
        PostNotices(notice, options, outcome, settings, subject);
    }
    return reported;
}

// False when `limit` passes first; sends still in progress go on in the background.
bool WaitForReports(std::chrono::seconds limit) {
    return Outbox().WaitUntilEmpty(limit);
}
