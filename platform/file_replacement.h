#pragma once

#include <cstddef>
#include <string>

#include "platform/file.h"

/// A new content for the file at `path`, written piece by piece into a new temporary file in
/// the same directory and put in place in one step by Commit, which renames it over `path`. A
/// regular file of the user's own that already exists keeps its permission bits; any other
/// (another user's file, a link) gives none: the new file has the user's umask. Until Commit
/// succeeds the previous file stays as it was; a replacement that ends without Commit removes its
/// temporary file. Every failure raises a CFileException naming `path`.
class CFileReplacement {
public:
    /// Whether Commit makes the content durable before it is put in place.
    enum class Durability {
        Synced,     ///< flushed to the disk first: a crash leaves the old file or the new one
        Transient,  ///< left to the kernel: for a file that lives only as long as the run
    };

    /// Creates the temporary file.
    explicit CFileReplacement(std::string path, Durability durability = Durability::Synced);
    ~CFileReplacement();
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;

    /// Adds `size` bytes; small pieces are gathered and written in large blocks.
    void Write(const char* data, std::size_t size);
    /// Writes what is gathered, makes the content durable (unless Transient), and renames the
    /// temporary file over `path`. Returns the identity of the file that now holds the content.
    FileIdentity Commit();

private:
    void WriteGathered();
    /// Removes the temporary file and raises the failure `reason` under the caller's path.
    [[noreturn]] void Fail(const std::string& reason);

    std::string path_;
    std::string temporaryPath_;
    CFile temporary_;
    std::string gathered_;
    Durability durability_;
    bool committed_ = false;
};

/// Replaces the file at `path` with `size` bytes of `data` in one step: the bytes go to a new
/// temporary file in the same directory, which is then renamed over `path`. Permission bits as
/// for CFileReplacement. When anything fails the temporary file is removed, the
/// previous file stays as it was, and a CFileException naming `path` is raised.
/// `written` (may be null) receives the identity of the file that now holds the bytes.
void ReplaceFileContent(
    const std::string& path, const char* data, std::size_t size, FileIdentity* written = nullptr,
    CFileReplacement::Durability durability = CFileReplacement::Durability::Synced);
