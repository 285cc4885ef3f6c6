#include "workflow/keyring.h"

#include <qt6keychain/keychain.h>

#include <cstring>

#include <QByteArray>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include "platform/secret_wipe.h"
#include "transfer/ftp_url.h"
#include "workflow/job_folder.h"
#include "workflow/job_settings.h"

namespace {

const QString kService = QStringLiteral("tidewell");

/// Overwrites the bytes of `bytes` in place, in every copy that shares them, then lets go.
void WipeSharedBytes(QByteArray& bytes) {
    if (!bytes.isEmpty()) {
        std::memset(const_cast<char*>(bytes.constData()), 0,
                    static_cast<std::size_t>(bytes.size()));
    }
    bytes.clear();
}

/// Overwrites the characters of `text`, a copy of its own, in place.
void WipeQString(QString& text) {
    QChar* characters = text.data();
    for (qsizetype index = 0; index < text.size(); ++index) {
        characters[index] = QChar(u'\0');
    }
    text.clear();
}

/// Runs `job` (which deletes itself when it ends) and waits until it ends or the wait is over.
KeyringAnswer Wait(QKeychain::Job* job, bool reading) {
    KeyringAnswer answer;
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        finished = true;
        const QKeychain::Error error = done->error();
        if (error == QKeychain::NoError) {
            answer.answered = true;
            if (reading) {
                // The job's bytes (its text in UTF-8), shared with the job and wiped for both.
                QByteArray bytes = static_cast<QKeychain::ReadPasswordJob*>(done)->binaryData();
                answer.password = std::string(bytes.constData(), bytes.size());
                WipeSharedBytes(bytes);
            }
        } else if (error == QKeychain::EntryNotFound) {
            answer.answered = true;
        } else if (error == QKeychain::NoBackendAvailable) {
            answer.problem = "no keyring service is running (GNOME Keyring or KWallet)";
        } else if (error == QKeychain::AccessDenied) {
            answer.problem = "the keyring refused access";
        } else {
            answer.problem = "the keyring failed: " + done->errorString().toStdString();
        }
        loop.quit();
    });
    QTimer::singleShot(kKeyringWaitMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    if (!finished) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!finished) {
        answer.problem = "the keyring did not answer";
    }
    return answer;
}

QKeychain::Job* ReadJob(const std::string& key) {
    auto* read = new QKeychain::ReadPasswordJob(kService);
    read->setKey(QString::fromStdString(key));
    return read;
}

QKeychain::Job* WriteJob(const std::string& key, const std::string& password) {
    auto* write = new QKeychain::WritePasswordJob(kService);
    write->setKey(QString::fromStdString(key));
    QString text = QString::fromStdString(password);
    write->setTextData(text);
    WipeQString(text);
    return write;
}

QKeychain::Job* DeleteJob(const std::string& key) {
    auto* erase = new QKeychain::DeletePasswordJob(kService);
    erase->setKey(QString::fromStdString(key));
    return erase;
}

}  // namespace

std::string JobPasswordKey(const std::string& job, const JobSettings& settings) {
    // A job's name holds no space, and the server as ParseFtpServer reads it no "@": the key
    // names one job, user and server only.
    const std::optional<FtpServerAddress> address = ParseFtpServer(settings.ftpServer);
    return job + " " + settings.ftpUser + "@" +
           (address ? CanonicalServer(*address) : settings.ftpServer);
}

KeyringAnswer ReadJobPassword(const std::string& job, const JobSettings& settings) {
    const std::string key = JobPasswordKey(job, settings);
    KeyringAnswer answer = Wait(ReadJob(key), true);
    if (!answer.answered || answer.password) {
        return answer;
    }
    // An entry of an earlier version, under the job's name alone: bound now to the server and
    // user the job names, so that a job later pointed elsewhere never gets it.
    KeyringAnswer old = Wait(ReadJob(job), true);
    if (!old.answered || !old.password) {
        return answer;
    }
    if (Wait(WriteJob(key, *old.password), false).answered) {
        Wait(DeleteJob(job), false);
    }
    return old;
}

KeyringAnswer ReadJobPassword(const std::string& job) {
    const std::string folder = JobsFolder();
    if (folder.empty() || !IsValidJobName(job)) {
        return {};
    }
    const JobFile file = ReadJobFile(JobFilePath(folder, job));
    if (!file.error.empty()) {
        KeyringAnswer none;
        none.answered = true;
        return none;
    }
    return ReadJobPassword(job, file.settings);
}

KeyringAnswer StoreJobPassword(const std::string& job, const JobSettings& settings,
                               const std::string& password) {
    return Wait(WriteJob(JobPasswordKey(job, settings), password), false);
}

KeyringAnswer DeleteJobPassword(const std::string& job, const JobSettings& settings) {
    KeyringAnswer answer = Wait(DeleteJob(JobPasswordKey(job, settings)), false);
    const KeyringAnswer old = Wait(DeleteJob(job), false);
    if (answer.answered && !old.answered) {
        return old;
    }
    return answer;
}

KeyringAnswer ReadKeyringSecret(const std::string& key) {
    return Wait(ReadJob(key), true);
}

KeyringAnswer StoreKeyringSecret(const std::string& key, const std::string& password) {
    return Wait(WriteJob(key, password), false);
}
