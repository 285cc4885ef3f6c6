#include "platform/file_replacement.h"

#include <sys/stat.h>

#include "platform/file.h"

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

}  // namespace

void ReplaceFileContent(const std::string& path, const char* data, std::size_t size,
                        FileIdentity* written) {
    std::string directory;
    std::string name;
    SplitDirectory(path, directory, name);

    CFile temporary;
    if (!temporary.OpenUniqueIn(directory, "." + name + ".")) {
        // Reported under the file the caller asked for, since the temporary name means nothing
        // to the user.
        throw CFileException(path, "create", temporary.openError());
    }
    const std::string temporaryPath = temporary.GetFilePath();
    try {
        struct stat previous;
        if (::stat(path.c_str(), &previous) == 0 && S_ISREG(previous.st_mode)) {
            temporary.SetMode(previous.st_mode & 07777);
        }
        temporary.Write(data, size);
        temporary.Flush();
        temporary.Close();
        if (written != nullptr) {
            struct stat status;
            if (::lstat(temporaryPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
                throw CFileException(path, "write", "the new file was replaced while written");
            }
            written->device = static_cast<unsigned long long>(status.st_dev);
            written->inode = static_cast<unsigned long long>(status.st_ino);
        }
        CFile::Rename(temporaryPath, path);
    } catch (const CFileException& error) {
        CFile::Remove(temporaryPath);
        throw CFileException(path, "write", error.reason());
    }
}
