#include "transfer/ftp_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

/// Streams the local file to the transfer library.
size_t ReadFromFile(char* buffer, size_t size, size_t count, void* stream) {
    std::FILE* file = static_cast<std::FILE*>(stream);
    const size_t got = std::fread(buffer, 1, size * count, file);
    if (got == 0 && std::ferror(file)) {
        return CURL_READFUNC_ABORT;
    }
    return got;
}

}  // namespace

UploadSource OpenUploadSource(const std::string& localPath, std::string& reason) {
    UploadSource source;
    // "e": not inherited by child processes.
    source.file.reset(std::fopen(localPath.c_str(), "rbe"));
    struct stat status;
    if (!source.file || ::fstat(fileno(source.file.get()), &status) != 0) {
        const int error = errno;
        reason =
            "Cannot read the local file " + QuotedName(localPath) + ": " + std::strerror(error);
        source.file.reset();
        return source;
    }
    source.size = static_cast<long long>(status.st_size);
    return source;
}

CURLcode StoreFile(FtpHandle& handle, UploadSource& source, const std::string& urlPath,
                   long long& sent) {
    sent = 0;
    if (std::fseek(source.file.get(), 0, SEEK_SET) != 0) {
        return CURLE_READ_ERROR;
    }
    CURL* curl = handle.curl;
    handle.SetUrlPath(urlPath);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadFromFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, source.file.get());
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(source.size));
    const CURLcode result = handle.Perform();
    curl_off_t uploaded = 0;
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    sent = static_cast<long long>(uploaded);
    return result;
}
