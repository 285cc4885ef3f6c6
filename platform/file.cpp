/*
 * Wraps a POSIX file descriptor: Open and OpenUniqueIn set descriptor_, path_ and openError_, and
 * every later call checks them through RequireOpen, which turns a failed or missing open into a
 * CFileException naming the path. Reads and writes loop over the system calls, retrying on EINTR.
 * Status wraps fstat for the length, identity and type queries, and the static Rename and Remove
 * act on paths with no open file.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>

#include "platform/page_buffer.h"

CFile::~CFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool CFile::Open(const std::string& path, unsigned flags) {
    // Reusing the object for another path drops its old descriptor first.
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    path_ = path;
    int openFlags = O_CLOEXEC;
    // modeReadWrite is tested first and wins over modeWrite; modeRead is zero, so no write bit
    // means read-only.
    if (flags & modeReadWrite) {
        openFlags |= O_RDWR;
    } else if (flags & modeWrite) {
        openFlags |= O_WRONLY;
    } else {
        openFlags |= O_RDONLY;
    }
    if (flags & modeCreate) {
        openFlags |= O_CREAT;
        // modeCreateNew fails on an existing file, so truncation cannot happen and modeNoTruncate
        // is ignored; neither applies without modeCreate.
        if (flags & modeCreateNew) {
            openFlags |= O_EXCL;
        } else if (!(flags & modeNoTruncate)) {
            openFlags |= O_TRUNC;
        }
    }
    if (flags & modeNoFollow) {
        openFlags |= O_NOFOLLOW;
    }
    // Opened without waiting, so that a named pipe never blocks the caller until another
    // program opens its other end; the reads and writes that follow wait as usual.
    descriptor_ = ::open(path.c_str(), openFlags | O_NONBLOCK, 0666);
    openError_ = descriptor_ < 0 ? errno : 0;
    if (descriptor_ >= 0) {
        const int statusFlags = ::fcntl(descriptor_, F_GETFL);
        if (statusFlags >= 0) {
            ::fcntl(descriptor_, F_SETFL, statusFlags & ~O_NONBLOCK);
        }
    }
    return descriptor_ >= 0;
}

bool CFile::OpenUniqueIn(const std::string& directory, const std::string& namePrefix) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // sizeof counts the trailing NUL, so the 36 characters give indices 0 to 35.
    std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix;
        for (int i = 0; i < 8; ++i) {
            suffix += kLetters[pick(random)];
        }
        // modeCreateNew makes a taken name fail with EEXIST; a directory "/tmp" and prefix
        // ".page." give a name like "/tmp/.page.k3x9a0qz.tmp".
        if (Open(directory + "/" + namePrefix + suffix + ".tmp",
                 modeWrite | modeCreate | modeCreateNew)) {
            return true;
        }
        // Only a name clash is retried; any other failure, such as a missing directory, ends at
        // once with openError_ set.
        if (openError_ != EEXIST) {
            return false;
        }
    }
    return false;
}

void CFile::RequireOpen(const char* operation) const {
    if (descriptor_ < 0) {
        // With no recorded open failure, as after Close or when never opened, the reason given is
        // EBADF.
        throw CFileException(path_, operation, openError_ != 0 ? openError_ : EBADF);
    }
}

struct stat CFile::Status(const char* operation) const {
    RequireOpen(operation);
    struct stat status;
    if (::fstat(descriptor_, &status) != 0) {
        throw CFileException(path_, operation, errno);
    }
    return status;
}

std::uint64_t CFile::GetLength() const {
    return static_cast<std::uint64_t>(Status("read the length of").st_size);
}

FileIdentity CFile::Identity() const {
    const struct stat status = Status("read");
    return {static_cast<unsigned long long>(status.st_dev),
            static_cast<unsigned long long>(status.st_ino)};
}

bool CFile::IsRegularFile() const {
    return S_ISREG(Status("read").st_mode);
}

std::size_t CFile::Read(void* buffer, std::size_t count) {
    RequireOpen("read");
    for (;;) {
        const ssize_t got = ::read(descriptor_, buffer, count);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            throw CFileException(path_, "read", errno);
        }
    }
}

std::size_t CFile::ReadFully(void* buffer, std::size_t count) {
    std::size_t total = 0;
    while (total < count) {
        const std::size_t got = Read(static_cast<char*>(buffer) + total, count - total);
        // Zero means end of file, so fewer than count bytes come back without an error.
        if (got == 0) {
            break;
        }
        total += got;
    }
    return total;
}

std::string CFile::ReadWhole() {
    // The text's room is reserved, not filled, and the bytes are appended as they come, so a
    // large page is written into memory once and never zeroed first.
    const std::uint64_t length = GetLength();
    std::string text;
    ReservePageBuffer(text, static_cast<std::size_t>(length));
    // A 600 KiB length is read as 256, 256 and 88 KiB; reading stops at the length taken above, so
    // bytes added meanwhile are left out.
    constexpr std::size_t kChunk = 256 * 1024;
    const std::unique_ptr<char[]> chunk(new char[kChunk]);
    while (text.size() < length) {
        const std::size_t got =
            Read(chunk.get(),
                 static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, length - text.size())));
        if (got == 0) {
            break;
        }
        text.append(chunk.get(), got);
    }
    return text;
}

void CFile::Write(const void* buffer, std::size_t count) {
    RequireOpen("write");
    const char* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        const ssize_t written = ::write(descriptor_, bytes, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw CFileException(path_, "write", errno);
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

void CFile::Flush() {
    RequireOpen("write");
    if (::fsync(descriptor_) != 0) {
        throw CFileException(path_, "write", errno);
    }
}

void CFile::Close() {
    RequireOpen("close");
    // descriptor_ is cleared before close so that even a failed close leaves nothing for the
    // destructor to close again.
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0) {
        throw CFileException(path_, "close", errno);
    }
}

void CFile::SetMode(unsigned mode) {
    RequireOpen("change the permissions of");
    if (::fchmod(descriptor_, mode) != 0) {
        throw CFileException(path_, "change the permissions of", errno);
    }
}

void CFile::Rename(const std::string& from, const std::string& to) {
    // The failure names the destination and the operation "replace", since `to` is the file the
    // caller is replacing.
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        throw CFileException(to, "replace", errno);
    }
}

bool CFile::Remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}
