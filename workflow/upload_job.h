#pragma once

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
    /// Full path of the target file just written.
    std::string localPath;
    /// Which file was written there; the upload takes that file only.
    std::optional<FileIdentity> localIdentity;
    /// The source file's name without its extension.
    std::string baseName;
    /// The source file's extension without the dot; empty for a name without a dot.
    std::string extension;
    /// Set when the page equals the one last published there: the size that page had. A remote
    /// file of that size is taken as still holding it, and nothing is uploaded.
    std::optional<long long> unchangedSize;
};
