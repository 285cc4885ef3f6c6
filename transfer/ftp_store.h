#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/file_replacement.h"

#include "transfer/ftp_handle.h"

/// A local file opened for an upload, with its size when it was opened.
struct UploadSource {
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file;
    long long size = 0;
};

/// Opens `localPath` for reading, never through a symbolic link and only as a regular file; with
/// `expected`, only when it is still that very file. On failure returns an empty source and sets
/// `reason`.
UploadSource OpenUploadSource(const std::string& localPath, std::string& reason,
                              const FileIdentity* expected = nullptr);

/// Uploads `source` from its first byte, in binary, to `urlPath` (below the login directory) in
/// the handle's mode. `sent` receives the number of bytes the server took.
CURLcode StoreFile(FtpHandle& handle, UploadSource& source, const std::string& urlPath,
                   long long& sent);
