#include "platform/file_replacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/file_exception.h"

namespace {

/// The directory part of `path` ("." for a bare name), and the name after it.
void SplitDirectory(const std::string& path, std::string& directory, std::string& name) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        directory = ".";
        name = path;
    } else {
        directory = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

/// Pieces smaller than this are gathered before they are written: a rewritten page arrives in
/// many small pieces, and one system call each would cost more than the copy.
constexpr std::size_t kGatherBytes = 256 * 1024;

}  // namespace

CFileReplacement::CFileReplacement(std::string path, Durability durability)
    : path_(std::move(path)), durability_(durability) {
    std::string directory;
    std::string name;
    SplitDirectory(path_, directory, name);
    if (!temporary_.OpenUniqueIn(directory, "." + name + ".")) {
        // Reported under the file the caller asked for, since the temporary name means nothing
        // to the user.
        throw CFileException(path_, "create", temporary_.openError());
    }
    temporaryPath_ = temporary_.GetFilePath();
    try {
        // Only the user's own file hands on its bits: another user's world-writable file would
        // make the new one writable by everyone, and a link's bits are its target's.
        struct stat previous;
        if (::lstat(path_.c_str(), &previous) == 0 && S_ISREG(previous.st_mode) &&
            previous.st_uid == ::geteuid()) {
            temporary_.SetMode(previous.st_mode & 07777);
        }
    } catch (const CFileException& error) {
        Fail(error.reason());
    }
}

CFileReplacement::~CFileReplacement() {
    if (!committed_ && !temporaryPath_.empty()) {
        CFile::Remove(temporaryPath_);
    }
}

void CFileReplacement::Write(const char* data, std::size_t size) {
    if (gathered_.size() + size <= kGatherBytes) {
        gathered_.append(data, size);
        return;
    }
    WriteGathered();
    if (size >= kGatherBytes) {
        try {
            temporary_.Write(data, size);
        } catch (const CFileException& error) {
            Fail(error.reason());
        }
        return;
    }
    gathered_.append(data, size);
}

void CFileReplacement::WriteGathered() {
    if (gathered_.empty()) {
        return;
    }
    try {
        temporary_.Write(gathered_.data(), gathered_.size());
    } catch (const CFileException& error) {
        Fail(error.reason());
    }
    gathered_.clear();
}

FileIdentity CFileReplacement::Commit() {
    WriteGathered();
    FileIdentity written;
    try {
        if (durability_ == Durability::Synced) {
            temporary_.Flush();
        }
        temporary_.Close();
        struct stat status;
        if (::lstat(temporaryPath_.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            throw CFileException(path_, "write", "the new file was replaced while written");
        }
        written.device = static_cast<unsigned long long>(status.st_dev);
        written.inode = static_cast<unsigned long long>(status.st_ino);
        CFile::Rename(temporaryPath_, path_);
    } catch (const CFileException& error) {
        Fail(error.reason());
    }
    committed_ = true;
    return written;
}

void CFileReplacement::Fail(const std::string& reason) {
    CFile::Remove(temporaryPath_);
    temporaryPath_.clear();
    throw CFileException(path_, "write", reason);
}

void ReplaceFileContent(const std::string& path, const char* data, std::size_t size,
                        FileIdentity* written, CFileReplacement::Durability durability) {
    CFileReplacement replacement(path, durability);
    replacement.Write(data, size);
    const FileIdentity identity = replacement.Commit();
    if (written != nullptr) {
        *written = identity;
    }
}
