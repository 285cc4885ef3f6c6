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

/// A site job: the folder `work`/site published as FtpJobSettings does, its copy kept in
/// `work`/target, its own record and history beside `work`/Setting.ini (apart from every other
/// test's), and one rule turning every "2025" into "2026".
inline JobSettings SiteJobSettings(const std::string& work, const std::string& server,
                                   const std::string& user, const std::string& password) {
    JobSettings settings = FtpJobSettings(work + "/site", work + "/target", server, user, password);
    settings.settingsPath = work + "/Setting.ini";
    settings.replaceEnabled = 1;
    settings.pattern = "2025";
    settings.replacement = "2026";
    settings.replacementMode = "ALL";
    return settings;
}
