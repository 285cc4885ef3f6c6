#include <curl/curl.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "transfer/ftp_handle.h"
#include "transfer/ftp_store.h"
#include "transfer/internet_session.h"

namespace {

/// Failures after which the server cannot be reached soon: a clean-up request would only wait
/// for another timeout.
bool ServerOutOfReach(CURLcode code) {
    return code == CURLE_OPERATION_TIMEDOUT || code == CURLE_COULDNT_CONNECT ||
           code == CURLE_COULDNT_RESOLVE_HOST;
}

/// Whether an upload failed because the active-mode data connection could not be set up: the
/// server refused PORT/EPRT, never connected back, or answered 425.
bool ActiveModeFailed(CURLcode code, int lastReplyCode) {
    return code == CURLE_FTP_PORT_FAILED || code == CURLE_FTP_ACCEPT_FAILED ||
           code == CURLE_FTP_ACCEPT_TIMEOUT || (code != CURLE_OK && lastReplyCode == 425);
}

/// A temporary name of its own for one upload of `remoteName`: ".<remoteName>.tidewell-part-"
/// and 16 random hex digits, so that two uploads of one page at once (two processes, say) never
/// write into, rename or delete each other's file.
std::string UniqueTemporaryName(const std::string& remoteName) {
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random) {
        // No kernel randomness yet (early boot): the clock, the process and a counter still
        // keep the names of this machine's uploads apart.
        static std::atomic<std::uint64_t> counter{0};
        random = static_cast<std::uint64_t>(
                     std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (static_cast<std::uint64_t>(::getpid()) << 40) ^ (++counter * 0x9e3779b97f4a7c15u);
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random));
    return "." + remoteName + ".tidewell-part-" + digits;
}

/// One replacement of a remote file through a temporary file beside it. Every step either
/// succeeds or leaves the live file as it was and says why in `reason()`.
class AtomicReplacement {
public:
    AtomicReplacement(FtpHandle& handle, std::string directoryUrlPath, std::string directoryName,
                      std::string remoteName, std::vector<std::string>* notes)
        : handle_(handle),
          directory_(std::move(directoryUrlPath)),
          directoryName_(std::move(directoryName)),
          remoteName_(std::move(remoteName)),
          temporaryName_(UniqueTemporaryName(remoteName_)),
          asideName_("." + remoteName_ + ".tidewell-old"),
          notes_(notes) {}

    /// Uploads, checks and renames; on failure removes the temporary file where it can.
    bool Run(UploadSource& source) {
        if (Upload(source) && CheckSize(source.size) && Replace()) {
            return true;
        }
        RemoveTemporaryFile();
        return false;
    }

    const std::string& reason() const { return reason_; }

private:
    bool Upload(UploadSource& source) {
        const std::string urlPath = directory_ + EncodeUrlSegment(temporaryName_);
        long long sent = 0;
        CURLcode code = StoreFile(handle_, source, urlPath, sent);
        // SFTP has no reply that announces the transfer: any attempt may have left a file.
        temporaryMayExist_ =
            handle_.replies.TransferAnnounced() || !IsFtpFamily(handle_.address.scheme);
        if (!handle_.passive && ActiveModeFailed(code, handle_.replies.LastCode())) {
            // The same upload once more, the client opening the data connection: many
            // firewalls and routers let no connection in from the server.
            const std::string activeReason = handle_.Reason(FtpStep::kUpload, code, remoteName_);
            handle_.passive = true;
            curl_easy_setopt(handle_.curl, CURLOPT_FTPPORT, nullptr);
            code = StoreFile(handle_, source, urlPath, sent);
            temporaryMayExist_ = temporaryMayExist_ || handle_.replies.TransferAnnounced();
            Note("Active mode failed (" + activeReason +
                 "); the upload was repeated in passive mode");
        }
        if (code != CURLE_OK) {
            return Fail(handle_.Reason(FtpStep::kUpload, code, remoteName_), code);
        }
        if (sent != source.size) {
            return Fail("Upload of " + QuotedName(remoteName_) +
                        " incomplete: " + std::to_string(sent) + " of " +
                        std::to_string(source.size) + " bytes sent");
        }
        sent_ = sent;
        return true;
    }

    /// Compares the size the server reports for the temporary file with the local size.
    bool CheckSize(long long size) {
        handle_.SetUrlPath(directory_ + EncodeUrlSegment(temporaryName_));
        curl_easy_setopt(handle_.curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(handle_.curl, CURLOPT_UPLOAD, 0L);
        const CURLcode code = handle_.Perform();
        if (code != CURLE_OK) {
            return Fail(handle_.Reason(FtpStep::kSizeCheck, code, remoteName_), code);
        }
        curl_off_t remoteSize = -1;
        curl_easy_getinfo(handle_.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &remoteSize);
        if (remoteSize < 0 && !IsFtpFamily(handle_.address.scheme)) {
            // SFTP reports no size for an empty file; its writes were each acknowledged.
            return true;
        }
        if (remoteSize < 0) {
            Note("The server does not report file sizes (SIZE); the upload of " +
                 QuotedName(remoteName_) + " was checked by the transfer's own count of " +
                 std::to_string(sent_) + " bytes");
            return true;
        }
        if (remoteSize != size) {
            return Fail("Upload of " + QuotedName(remoteName_) + " incomplete: the server holds " +
                        std::to_string(remoteSize) + " of " + std::to_string(size) + " bytes");
        }
        return true;
    }

    /// Renames the temporary file over the live name.
    bool Replace() {
        if (handle_.address.scheme == TransferScheme::kSftp) {
            if (const std::optional<bool> replaced = ReplaceInOneStep()) {
                return *replaced;
            }
        }
        const CURLcode code = handle_.RunCommands(directory_, Rename(temporaryName_, remoteName_));
        if (code == CURLE_OK) {
            return true;
        }
        const std::string refusal = handle_.Reason(FtpStep::kReplace, code, remoteName_);
        if (code != CURLE_QUOTE_ERROR) {
            return Fail(refusal, code);
        }
        // A copy: the next request clears the reply log.
        const std::string reply = handle_.replies.LastErrorReply();
        return ReplaceMovingTheOldFileAside(refusal, reply);
    }

    /// On SFTP, renames the temporary file over the live one with OpenSSH's one-step rename,
    /// through a second session (the transfer library's own rename refuses an existing
    /// target, so the page would be missing for a moment). Empty where the server cannot take
    /// it: the caller then renames as the protocol does, and the note says why.
    std::optional<bool> ReplaceInOneStep() {
        using Result = SftpPosixRename::RenameResult;
        std::string failure;
        Result result = Result::kNotSent;
        // A session the server closed since the last page is opened again once: the request
        // never reached it, so nothing happened yet.
        for (int attempt = 0; attempt < 2 && result == Result::kNotSent; ++attempt) {
            std::string why;
            switch (handle_.oneStepRename.Prepare(handle_.SshLogin(), handle_.password, why)) {
                case SftpPosixRename::Readiness::kReady:
                    break;
                case SftpPosixRename::Readiness::kRefusedHost:
                    return Fail(why);
                case SftpPosixRename::Readiness::kNotOffered:
                case SftpPosixRename::Readiness::kUnavailable:
                    Note(QuotedName(remoteName_) + " cannot be replaced in one step (" +
                         handle_.Hide(why) + "); it is renamed the protocol's own way");
                    return std::nullopt;
            }
            result = handle_.oneStepRename.Rename(
                FtpHandle::SftpPath(directoryName_, temporaryName_),
                FtpHandle::SftpPath(directoryName_, remoteName_), failure);
        }
        switch (result) {
            case Result::kRenamed:
                Note(QuotedName(remoteName_) + " was replaced in one step (" +
                     SftpPosixRename::kRequestName + ")");
                return true;
            case Result::kRefused:
                return Fail("The server refused to replace " + QuotedName(remoteName_) +
                            " with the uploaded copy: " + handle_.Hide(failure));
            case Result::kNotSent:
            case Result::kLost:
                break;
        }
        return Fail("The one-step replacement of " + QuotedName(remoteName_) + " on " +
                    handle_.displayHost + ":" + std::to_string(handle_.address.port) +
                    " failed: " + handle_.Hide(failure));
    }

    /// For servers that refuse to rename over an existing file: the old file must go first.
    /// It is renamed aside rather than deleted, and deleted only once the new file has its
    /// name, so that any failure on the way can give it its name back. What cannot be deleted
    /// (a folder standing at the name, say) is not replaced either.
    bool ReplaceMovingTheOldFileAside(const std::string& refusal, const std::string& reply) {
        // A leftover of an earlier run may hold the name aside.
        CURLcode code = handle_.RunCommands(
            directory_, Join({Delete(asideName_, true)}, Rename(remoteName_, asideName_)));
        if (code != CURLE_OK) {
            return Fail(refusal, code);  // the live file keeps its name
        }
        code = handle_.RunCommands(directory_, Rename(temporaryName_, remoteName_));
        if (code != CURLE_OK) {
            const std::string reason = handle_.Reason(FtpStep::kReplace, code, remoteName_);
            return Fail(reason + PutBack(Rename(asideName_, remoteName_)), code);
        }
        code = handle_.RunCommands(directory_, {Delete(asideName_)});
        if (code != CURLE_OK) {
            Note("The old " + QuotedName(remoteName_) +
                 " cannot be deleted, so it is not replaced: " +
                 handle_.Reason(FtpStep::kDelete, code, remoteName_));
            return Fail(refusal + PutBack(Join(Rename(remoteName_, temporaryName_),
                                               Rename(asideName_, remoteName_))),
                        code);
        }
        Note("The server refuses to rename over an existing file" +
             (reply.empty() ? std::string() : " (" + reply + ")") + "; the old " +
             QuotedName(remoteName_) + " was renamed to " + QuotedName(asideName_) +
             ", the new file renamed into its place, and the old file deleted");
        return true;
    }

    /// Runs the renames that give the old file its name back; empty when they worked, else
    /// the end of a reason that says where the old file is.
    std::string PutBack(const std::vector<std::string>& renames) {
        if (handle_.RunCommands(directory_, renames) == CURLE_OK) {
            return "";
        }
        return "; the old file is kept as " + QuotedName(asideName_);
    }

    /// Deletes the temporary file after a failure, when one may exist and the server can
    /// still be reached.
    void RemoveTemporaryFile() {
        if (!temporaryMayExist_) {
            return;
        }
        if (ServerOutOfReach(failure_)) {
            Note("The temporary file " + QuotedName(temporaryName_) +
                 " may remain on the server; the next upload overwrites it");
            return;
        }
        const CURLcode code = handle_.RunCommands(directory_, {Delete(temporaryName_)});
        if (code != CURLE_OK) {
            Note("The temporary file " + QuotedName(temporaryName_) + " could not be deleted: " +
                 handle_.Reason(FtpStep::kDelete, code, temporaryName_));
        }
    }

    /// The commands that rename `from` to `to` in the folder, in the protocol's own words.
    std::vector<std::string> Rename(const std::string& from, const std::string& to) const {
        return handle_.RenameCommands(directoryName_, from, to);
    }

    std::string Delete(const std::string& name, bool mayFail = false) const {
        return handle_.DeleteCommand(directoryName_, name, mayFail);
    }

    static std::vector<std::string> Join(std::vector<std::string> first,
                                         const std::vector<std::string>& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }

    bool Fail(const std::string& reason, CURLcode code = CURLE_OK) {
        reason_ = reason;
        failure_ = code;
        return false;
    }

    void Note(const std::string& text) {
        if (notes_ != nullptr) {
            notes_->push_back(text);
        }
    }

    FtpHandle& handle_;
    const std::string directory_;
    /// The folder as the user named it: SFTP commands name whole paths.
    const std::string directoryName_;
    const std::string remoteName_;
    const std::string temporaryName_;
    const std::string asideName_;
    std::vector<std::string>* notes_;
    std::string reason_;
    CURLcode failure_ = CURLE_OK;
    long long sent_ = 0;
    /// Whether an upload got far enough for the server to create the temporary file.
    bool temporaryMayExist_ = false;
};

/// Whether `name` names a file in the current folder and leaves the commands intact.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           !HoldsControlCharacter(name);
}

}  // namespace

bool CFtpConnection::PutFileAtomically(const std::string& localPath, const std::string& remoteName,
                                       std::vector<std::string>* notes) {
    lastError_.clear();
    if (!handle_) {
        return Fail("The connection is closed");
    }
    if (!IsPlainFileName(remoteName)) {
        return Fail("The remote file name " + QuotedName(remoteName) + " is not valid");
    }
    std::string reason;
    UploadSource source =
        OpenUploadSource(localPath, reason, expectedLocal_ ? &*expectedLocal_ : nullptr);
    if (!source.file) {
        return Fail(reason);
    }
    AtomicReplacement replacement(*handle_, directoryPath_, directory_, remoteName, notes);
    if (!replacement.Run(source)) {
        return Fail(replacement.reason());
    }
    return true;
}
