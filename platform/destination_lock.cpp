#include "platform/destination_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/user_folders.h"

namespace {

/// How often a waiting run looks whether the lock came free: short beside an upload, long
/// beside the cost of one attempt.
constexpr std::chrono::milliseconds kPollInterval{100};

/// Whether `path` is a folder of this user that no one else may enter or write.
bool IsOwnPrivateFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

/// The user's runtime folder: XDG_RUNTIME_DIR when it is an absolute path to a folder of the
/// user's alone (mode 0700), else the folder systemd makes for the user's sessions, when it is
/// there and the user's own. A runtime folder that another user owns or may write would let
/// that user hold every lock, or put a link where a lock file goes.
std::string RuntimeFolder() {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (value != nullptr && value[0] == '/' && IsOwnPrivateFolder(value)) {
        return value;
    }
    const std::string systemdFolder = "/run/user/" + std::to_string(::geteuid());
    return IsOwnPrivateFolder(systemdFolder) ? systemdFolder : std::string();
}

}  // namespace

std::string DestinationLockFolder() {
    const std::string runtime = RuntimeFolder();
    if (!runtime.empty()) {
        return runtime + "/tidewell/locks";
    }
    const std::string state = TidewellStateFolder();
    return state.empty() ? std::string() : state + "/locks";
}

CDestinationLock::CDestinationLock(std::string name) : name_(std::move(name)) {}

CDestinationLock::~CDestinationLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // releases the lock
    }
}

CDestinationLock::Outcome CDestinationLock::Acquire(std::chrono::milliseconds limit) {
    waited_ = std::chrono::milliseconds(0);
    if (fd_ >= 0) {
        return Outcome::Held;
    }
    const std::string folder = DestinationLockFolder();
    if (folder.empty()) {
        problem_ = "no folder for the upload locks (neither XDG_RUNTIME_DIR nor HOME is set)";
        return Outcome::Unavailable;
    }
    // Only the user may create, remove or replace the lock files: another user who could
    // would hold the lock against every run.
    // The folder is opened without following a link and judged by what was opened; the lock
    // file is then opened in that very folder.
    const int folderFd =
        MakeFolders(folder, 0700)
            ? ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
            : -1;
    struct stat folderStatus {};
    if (folderFd < 0 || ::fstat(folderFd, &folderStatus) != 0 ||
        folderStatus.st_uid != ::geteuid() || (folderStatus.st_mode & 077) != 0) {
        if (folderFd >= 0) {
            ::close(folderFd);
        }
        problem_ = "the lock folder \"" + folder +
                   "\" cannot be made, or is not a folder of this user's alone";
        return Outcome::Unavailable;
    }
    path_ = folder + "/" + name_ + ".lock";
    const int fd = ::openat(folderFd, (name_ + ".lock").c_str(),
                            O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    const int openError = errno;
    ::close(folderFd);
    errno = openError;
    if (fd < 0) {
        problem_ = "the lock file \"" + path_ + "\" cannot be opened: " + std::strerror(errno);
        return Outcome::Unavailable;
    }
    const auto began = std::chrono::steady_clock::now();
    for (bool first = true;; first = false) {
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const int error = errno;
        // A lock taken at the first try was not waited for, however slow the try.
        if (!first) {
            waited_ = std::max(std::chrono::milliseconds(1),
                               std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - began));
        }
        if (locked) {
            fd_ = fd;
            return Outcome::Held;
        }
        if (error != EWOULDBLOCK && error != EINTR) {
            ::close(fd);
            problem_ = "the lock file \"" + path_ + "\" cannot be locked: " + std::strerror(error);
            return Outcome::Unavailable;
        }
        if (waited_ >= limit) {
            ::close(fd);
            return Outcome::TimedOut;
        }
        std::this_thread::sleep_for(std::min(kPollInterval, limit - waited_));
    }
}
