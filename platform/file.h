#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_exception.h"

struct stat;

/// Which file a path named at one moment: its device and inode.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

/// A file on disk opened by path. Open reports failure by its result and keeps the reason;
/// every later operation on a file whose open failed raises that failure as a CFileException,
/// as do failed reads, writes and closes.
class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        /// Creates the file, truncating an existing one unless modeNoTruncate is given too.
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        /// With modeCreate: fails when the file exists already.
        modeCreateNew = 0x4000,
        /// Fails when the last part of the path is a symbolic link.
        modeNoFollow = 0x8000,
    };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    /// Closes the file, ignoring errors.
    ~CFile();

    /// Opens `path`; on failure returns false and keeps the reason (see openError()).
    bool Open(const std::string& path, unsigned flags);

    /// Creates a new file with a unique name in `directory`, starting with `namePrefix`, for
    /// writing. Returns false on failure like Open.
    bool OpenUniqueIn(const std::string& directory, const std::string& namePrefix);

    /// True for a regular file; false for a directory, a pipe or a device.
    bool IsRegularFile() const;
    /// Which file is open.
    FileIdentity Identity() const;
    /// The file's length in bytes.
    std::uint64_t GetLength() const;
    /// Reads up to `count` bytes; returns how many arrived, 0 at the end of the file.
    std::size_t Read(void* buffer, std::size_t count);
    /// Reads until `count` bytes or the end of the file; returns how many arrived.
    std::size_t ReadFully(void* buffer, std::size_t count);
    /// Reads as many bytes as the file's length gives, NUL bytes included; fewer when the file
    /// ends earlier.
    std::string ReadWhole();
    /// Writes all `count` bytes.
    void Write(const void* buffer, std::size_t count);
    /// Forces the written bytes to the disk.
    void Flush();
    /// Closes the file, raising a failure of the close.
    void Close();
    /// Gives the file the permission bits `mode`.
    void SetMode(unsigned mode);

    bool IsOpen() const { return descriptor_ >= 0; }
    const std::string& GetFilePath() const { return path_; }
    /// The failure of the last Open, or 0.
    int openError() const { return openError_; }

    /// Renames `from` to `to`, replacing `to` in one step.
    static void Rename(const std::string& from, const std::string& to);
    /// Deletes `path`; returns false when it could not be deleted.
    static bool Remove(const std::string& path);

private:
    void RequireOpen(const char* operation) const;
    /// The open file's status; a failure is raised as a failed `operation`.
    struct stat Status(const char* operation) const;

    int descriptor_ = -1;
    std::string path_;
    int openError_ = 0;
};
