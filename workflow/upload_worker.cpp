#include "workflow/upload_worker.h"

#include <QCoreApplication>
#include <exception>
#include <memory>

#include "transfer/ftp_url.h"
#include "transfer/internet_session.h"
#include "transfer/stale_upload_files.h"

namespace {

/// The name the remote file carries: the job's, else the local file's.
std::string RemoteFileName(const UploadJob& job) {
    if (!job.remoteName.empty()) {
        return job.remoteName;
    }
    const std::size_t slash = job.localPath.rfind('/');
    return slash == std::string::npos ? job.localPath : job.localPath.substr(slash + 1);
}

UploadResult Failed(std::string reason, std::vector<std::string> notes = {}) {
    UploadResult result;
    result.reason = std::move(reason);
    result.notes = std::move(notes);
    return result;
}

/// Whether the remote file still has the size of the page last published there. A server that
/// cannot say gets the page again, with a note why.
bool RemoteStillHolds(CFtpConnection& connection, const std::string& remoteName,
                      long long publishedSize, std::vector<std::string>& notes) {
    long long remoteSize = -1;
    if (!connection.GetFileSize(remoteName, remoteSize)) {
        notes.push_back("The page did not change, but its remote size is unknown (" +
                        connection.LastError() + "); it was uploaded again");
        return false;
    }
    if (remoteSize != publishedSize) {
        notes.push_back("The page did not change, but the remote file holds " +
                        std::to_string(remoteSize) + " bytes in place of " +
                        std::to_string(publishedSize) + "; it was uploaded again");
        return false;
    }
    return true;
}

}  // namespace

UploadResult UploadFile(const UploadJob& job) {
    // Nothing may escape the worker thread, so every step runs inside the try.
    try {
        const std::string remoteName = RemoteFileName(job);
        // Control characters would end an FTP command early and start another of the text's
        // choice.
        const std::pair<const std::string*, const char*> fields[] = {
            {&job.ftpUser, "FTP user"},        {&job.ftpPassword, "FTP password"},
            {&job.ftpServer, "FTP server"},    {&job.ftpDirectory, "FTP path"},
            {&remoteName, "target file name"},
        };
        for (const auto& [text, name] : fields) {
            if (HoldsControlCharacter(*text)) {
                return Failed(std::string("The ") + name +
                              " holds a control character, which FTP cannot carry.");
            }
        }
        const std::string serverProblem = ServerFieldProblem(job.ftpServer);
        if (!serverProblem.empty()) {
            return Failed(serverProblem);
        }
        CInternetSession session(QCoreApplication::applicationName().toStdString());
        std::unique_ptr<CFtpConnection> connection =
            session.GetFtpConnection(job.ftpServer, job.ftpUser, job.ftpPassword, 0, false);
        if (job.localIdentity) {
            connection->RequireLocalFile(*job.localIdentity);
        }
        UploadResult result;
        if (!connection->SetCurrentDirectory(job.ftpDirectory)) {
            result.reason = connection->LastError();
        } else if (job.unchangedSize &&
                   RemoteStillHolds(*connection, remoteName, *job.unchangedSize, result.notes)) {
            result.unchanged = true;
        } else {
            if (job.beforeSending) {
                job.beforeSending();
            }
            if (!connection->PutFileAtomically(job.localPath, remoteName, &result.notes)) {
                result.reason = connection->LastError();
            } else {
                result.arrived = true;
                // Leftovers of uploads cut off long ago go while the connection is open.
                connection->RemoveStaleTemporaryFiles(kStaleUploadAge, &result.notes);
            }
        }
        connection->Close();
        session.Close();
        return result;
    } catch (const CInternetException& error) {
        UploadResult result = Failed(error.what());
        result.refusedPeer = error.refusedPeer();
        return result;
    } catch (const std::exception& error) {
        return Failed(std::string("The upload failed: ") + error.what());
    }
}
