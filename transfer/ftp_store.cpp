/*
 * Opens a just-written local file for upload and streams it to the server through the transfer
 * library. OpenUploadSource refuses anything that is not a regular file, or not the expected
 * device and inode, and then returns an empty source with a reason. StoreFile rewinds the source
 * and runs one upload request on the handle, so the same source can be stored again.
 */
#include "transfer/ftp_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

/// Streams the local file to the transfer library.
size_t ReadFromFile(char* buffer, size_t size, size_t count, void* stream) {
    std::FILE* file = static_cast<std::FILE*>(stream);
    const size_t got = std::fread(buffer, 1, size * count, file);
    // Zero bytes without an error is end of file and ends the upload; a read error aborts the
    // request rather than sending a short file.
    if (got == 0 && std::ferror(file)) {
        return CURL_READFUNC_ABORT;
    }
    return got;
}

}  // namespace

UploadSource OpenUploadSource(const std::string& localPath, std::string& reason,
                              const FileIdentity* expected) {
    UploadSource source;
    // A symbolic link or a FIFO swapped in where the file was written is never followed or
    // waited on: the upload would publish whatever it names.
    const int fd = ::open(localPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        // errno is saved before close can change it.
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        reason = "Cannot read the local file " + QuotedName(localPath) + ": " +
                 (error == ELOOP ? std::string("it is a symbolic link") : std::strerror(error));
        return source;
    }
    if (!S_ISREG(status.st_mode) ||
        (expected != nullptr &&
         (static_cast<unsigned long long>(status.st_dev) != expected->device ||
          static_cast<unsigned long long>(status.st_ino) != expected->inode))) {
        ::close(fd);
        reason = "The local file " + QuotedName(localPath) +
                 " is no longer the file just written (it was replaced); nothing was uploaded";
        return source;
    }
    // On success the stream owns the descriptor; when fdopen fails it is still ours to close.
    source.file.reset(::fdopen(fd, "rb"));
    if (!source.file) {
        const int error = errno;
        ::close(fd);
        reason =
            "Cannot read the local file " + QuotedName(localPath) + ": " + std::strerror(error);
        return source;
    }
    source.size = static_cast<long long>(status.st_size);
    return source;
}

CURLcode StoreFile(FtpHandle& handle, UploadSource& source, const std::string& urlPath,
                   long long& sent) {
    sent = 0;
    // A source already sent by an earlier try starts again from its first byte.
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
    // The handle keeps no pointer to this file once the call returns.
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    // Set even on failure: how much of the file reached the server.
    sent = static_cast<long long>(uploaded);
    return result;
}
