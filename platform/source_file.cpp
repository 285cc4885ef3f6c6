#include "platform/source_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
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

/// The target of the link at `path`, as the link holds it.
std::string LinkTarget(const std::string& path, const std::string& named) {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
        throw CFileException(named, "read", errno);
    }
    if (static_cast<std::size_t>(length) >= buffer.size()) {
        throw CFileException(named, "read", "a symbolic link on its way is too long");
    }
    if (length == 0) {
        throw CFileException(named, "read", ENOENT);
    }
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

/// The names of `path` in order, without empty ones and ".".
std::deque<std::string> PathNames(const std::string& path) {
    std::deque<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, slash - start);
        if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        start = slash + 1;
    }
    return names;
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
    if (path.empty()) {
        throw CFileException(path, "read", ENOENT);
    }
    // The path is walked name by name, from the root or the current folder, so that every
    // link on the way (in a folder part too, and in a link's own target) can be judged before
    // it is followed. `resolved` never holds a link: ".." goes up from where a link led, as
    // the system itself does it.
    constexpr int kMostLinks = 40;
    std::string resolved;
    if (path.front() != '/') {
        std::vector<char> here(4096);
        if (::getcwd(here.data(), here.size()) == nullptr) {
            throw CFileException(path, "read", errno);
        }
        resolved = here.data();
        if (resolved == "/") {
            resolved.clear();
        }
    }
    std::deque<std::string> names = PathNames(path);
    // A path that ends in "/", "." or ".." names a folder, never a file.
    const std::string lastName = path.substr(path.find_last_of('/') + 1);
    const bool namesFolder = lastName.empty() || lastName == "." || lastName == "..";
    int links = 0;
    struct stat found {};
    if (::lstat(resolved.empty() ? "/" : resolved.c_str(), &found) != 0) {
        throw CFileException(path, "read", errno);
    }
    while (!names.empty()) {
        const std::string name = names.front();
        names.pop_front();
        if (name == "..") {
            resolved = FolderOf(resolved.empty() ? "/" : resolved);
            if (resolved == "/") {
                resolved.clear();
            }
            continue;
        }
        const std::string current = resolved + "/" + name;
        if (::lstat(current.c_str(), &found) != 0) {
            throw CFileException(path, "read", errno);
        }
        if (S_ISLNK(found.st_mode)) {
            if (links == kMostLinks) {
                throw CFileException(path, "read", "it leads through too many symbolic links");
            }
            if (!TrustedOwner(found.st_uid) &&
                FolderOthersMayWrite(resolved.empty() ? "/" : resolved)) {
                const bool isThePath = links == 0 && names.empty();
                throw CFileException(
                    path, "read",
                    (isThePath ? std::string("it is")
                               : "it leads through \"" + current + "\", which is") +
                        " a symbolic link of another user in a folder that others may write; "
                        "it is not followed");
            }
            const std::string target = LinkTarget(current, path);
            std::deque<std::string> targetNames = PathNames(target);
            names.insert(names.begin(), targetNames.begin(), targetNames.end());
            if (target.front() == '/') {
                resolved.clear();
            }
            ++links;
            continue;
        }
        if ((!names.empty() || namesFolder) && !S_ISDIR(found.st_mode)) {
            throw CFileException(path, "read", ENOTDIR);
        }
        resolved = current;
    }
    const std::string current = resolved.empty() ? "/" : resolved;
    if (namesFolder || !S_ISREG(found.st_mode)) {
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
