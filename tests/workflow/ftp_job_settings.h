#pragma once

#include <string>

#include "workflow/job_settings.h"

/// Settings that publish `source` into the folder "www" of the FTP server at `server` as `user`
/// with `password`, keeping the copy in `target`; every other setting as a new job has it.
inline JobSettings FtpJobSettings(const std::string& source, const std::string& target,
                                  const std::string& server, const std::string& user,
                                  const std::string& password) {
    JobSettings settings;
    settings.sourcePath = source;
    settings.targetDirectory = target;
    settings.ftpUser = user;
    settings.ftpPassword = password;
    settings.ftpServer = server;
    settings.ftpDirectory = "www";
    return settings;
}
