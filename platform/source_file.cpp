#include "platform/source_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/file_exception.h"

namespace {

/// The folder part of `path` ("." for a bare name).
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool TrustedOwner(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

/// The target of the link at `path`, relative targets taken from the link's folder.
std::string LinkTarget(const std::string& path, const std::string& named) {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
        throw CFileException(named, "read", errno);
    }
    if (static_cast<std::size_t>(length) >= buffer.size()) {
        throw CFileException(named, "read", "a symbolic link on its way is too long");
    }
    const std::string target(buffer.data(), static_cast<std::size_t>(length));
    return target.front() == '/' ? target : FolderOf(path) + "/" + target;
}

}  // namespace

bool FolderOthersMayWrite(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return true;  // unknown: taken as shared
    }
    return !TrustedOwner(status.st_uid) || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

void OpenSourceFile(CFile& file, const std::string& path) {
    // Links are followed here, one by one, so that each can be judged before it is used.
    constexpr int kMostLinks = 40;
    std::string current = path;
    struct stat found {};
    for (int links = 0;; ++links) {
        if (::lstat(current.c_str(), &found) != 0) {
            throw CFileException(path, "read", errno);
        }
        if (!S_ISLNK(found.st_mode)) {
            break;
        }
        if (links == kMostLinks) {
            throw CFileException(path, "read", "it leads through too many symbolic links");
        }
        if (!TrustedOwner(found.st_uid) && FolderOthersMayWrite(FolderOf(current))) {
            throw CFileException(
                path, "read",
                (current == path ? std::string("it is")
                                 : "it leads through \"" + current + "\", which is") +
                    " a symbolic link of another user in a folder that others may write; "
                    "it is not followed");
        }
        current = LinkTarget(current, path);
    }
    if (!S_ISREG(found.st_mode)) {
        throw CFileException(path, "read", "it is not a regular file");
    }
    file.Open(current, CFile::modeRead | CFile::modeNoFollow);
    if (file.openError() == ELOOP) {
        throw CFileException(path, "read",
                             "it was replaced by a symbolic link while it was opened");
    }
    if (!file.IsOpen()) {
        throw CFileException(path, "read", file.openError());
    }
    // The file opened must be the one judged: a swap in between is refused.
    const FileIdentity opened = file.Identity();
    if (!file.IsRegularFile() || opened.device != static_cast<unsigned long long>(found.st_dev) ||
        opened.inode != static_cast<unsigned long long>(found.st_ino)) {
        file.Close();
        throw CFileException(path, "read", "it was replaced while it was opened");
    }
}
