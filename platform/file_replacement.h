#pragma once

#include <cstddef>
#include <string>

/// Which file a path named at one moment: its device and inode.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

/// Replaces the file at `path` with `size` bytes of `data` in one step: the bytes go to a new
/// temporary file in the same directory, which is then renamed over `path`. A file that already
/// exists keeps its permission bits. When anything fails the temporary file is removed, the
/// previous file stays as it was, and a CFileException naming `path` is raised.
/// `written` (may be null) receives the identity of the file that now holds the bytes.
void ReplaceFileContent(const std::string& path, const char* data, std::size_t size,
                        FileIdentity* written = nullptr);
