#include "workflow/upload_worker.h"

#include <QCoreApplication>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/upload_mutex.h"
#include "platform/window_message.h"
#include "transfer/internet_session.h"
#include "workflow/upload_status_message.h"

namespace {

/// The name of the target file, which the remote file carries as well.
std::string RemoteFileName(const UploadJob& job) {
    const std::size_t slash = job.localPath.rfind('/');
    return slash == std::string::npos ? job.localPath : job.localPath.substr(slash + 1);
}

}  // namespace

bool UploadFile(const UploadJob& job) {
    // Nothing may escape the worker thread, so every step runs inside the try.
    try {
        const std::string remoteName = RemoteFileName(job);
        // Control characters would end an FTP command early and start another of the text's
        // choice.
        for (const std::string* text :
             {&job.ftpUser, &job.ftpPassword, &job.ftpServer, &job.ftpDirectory, &remoteName}) {
            if (HoldsControlCharacter(*text)) {
                return false;
            }
        }
        if (!ParseFtpServer(job.ftpServer)) {
            return false;
        }
        CInternetSession session(QCoreApplication::applicationName().toStdString());
        std::unique_ptr<CFtpConnection> connection =
            session.GetFtpConnection(job.ftpServer, job.ftpUser, job.ftpPassword, 0, false);
        const bool arrived = connection->SetCurrentDirectory(job.ftpDirectory) &&
                             connection->PutFile(job.localPath, remoteName);
        connection->Close();
        session.Close();
        return arrived;
    } catch (const CInternetException&) {
        return false;  // the error's own text is not kept
    } catch (const std::exception&) {
        return false;
    }
}

unsigned UploadThreadProc(void* parameter) {
    // The lock is taken first and so released last, after the record has been freed.
    std::lock_guard<std::mutex> lock(UploadMutex());
    std::unique_ptr<UploadJob> job(static_cast<UploadJob*>(parameter));
    job->status = UploadFile(*job) ? kUploadCompleted : kUploadError;
    SendMessageToWindow(kMainWindowTitle, WM_UPLOAD_STATUS,
                        reinterpret_cast<WPARAM>(job->status.c_str()), 0);
    return 0;
}
