#pragma once

#include <string>

/// The record that the update job hands to the upload worker. The worker owns it once started
/// and releases it when it ends.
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
    /// The source file's name without its extension.
    std::string baseName;
    /// The source file's extension without the dot; empty for a name without a dot.
    std::string extension;
    /// "Completed" or "Error", set by the worker; empty when the record is created.
    std::string status;
};
