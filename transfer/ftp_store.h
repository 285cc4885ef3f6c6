#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "transfer/ftp_handle.h"

/// A local file opened for an upload, with its size when it was opened.
struct UploadSource {
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file;
    long long size = 0;
};

/// Opens `localPath` for reading; on failure returns an empty source and sets `reason`.
UploadSource OpenUploadSource(const std::string& localPath, std::string& reason);

/// Uploads `source` from its first byte, in binary, to `urlPath` (below the login directory) in
/// the handle's mode. `sent` receives the number of bytes the server took.
CURLcode StoreFile(FtpHandle& handle, UploadSource& source, const std::string& urlPath,
                   long long& sent);
