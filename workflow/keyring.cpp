#include "workflow/keyring.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include "platform/secret_wipe.h"

namespace {

const QString kService = QStringLiteral("tidewell");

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
                QString text = static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
                answer.password = text.toStdString();
                text.fill(QChar(' '));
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

}  // namespace

KeyringAnswer ReadJobPassword(const std::string& job) {
    auto* read = new QKeychain::ReadPasswordJob(kService);
    read->setKey(QString::fromStdString(job));
    return Wait(read, true);
}

KeyringAnswer StoreJobPassword(const std::string& job, const std::string& password) {
    auto* write = new QKeychain::WritePasswordJob(kService);
    write->setKey(QString::fromStdString(job));
    QString text = QString::fromStdString(password);
    write->setTextData(text);
    text.fill(QChar(' '));
    return Wait(write, false);
}

KeyringAnswer DeleteJobPassword(const std::string& job) {
    auto* erase = new QKeychain::DeletePasswordJob(kService);
    erase->setKey(QString::fromStdString(job));
    return Wait(erase, false);
}
