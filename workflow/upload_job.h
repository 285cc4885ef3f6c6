#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/file_replacement.h"

/// What one upload needs: the FTP account and the local file. The update run fills it for
/// UploadFile after the target file is written.
struct UploadJob {
    UploadJob() = default;
    UploadJob(const UploadJob&) = delete;
    UploadJob& operator=(const UploadJob&) = delete;
    /// Overwrites the password before the memory is released.
    ~UploadJob();

    std::string ftpUser;
    std::string ftpPassword;
    std::string ftpDirectory;
    std::string ftpServer;
    /// Full path of the page to upload.
    std::string localPath;
    /// The remote file's name; empty: the local file's name.
    std::string remoteName;
    /// Which file was written there; the upload takes that file only.
    std::optional<FileIdentity> localIdentity;
    /// The source file's name without its extension.
    std::string baseName;
    /// The source file's extension without the dot; empty for a name without a dot.
    std::string extension;
    /// Set when the page equals the one last published there: the size that page had. A remote
    /// file of that size is taken as still holding it, and nothing is uploaded.
    std::optional<long long> unchangedSize;
    /// Called just before the page is sent (never when nothing is sent); what it raises fails
    /// the upload before anything is sent.
    std::function<void()> beforeSending;
};
