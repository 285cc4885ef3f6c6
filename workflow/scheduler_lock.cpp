/*
 * Takes a per-folder lock as an exclusive flock on a descriptor that fd_ keeps from TryAcquire
 * until destruction, and writes the holder's line into the locked file. HeldElsewhere and Holder
 * open the file only briefly, to probe the lock or read that line.
 */
#include "workflow/scheduler_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

CSchedulerLock::CSchedulerLock(std::string jobsFolder, std::string holder)
    : holder_(std::move(holder)) {
    const std::filesystem::path folder(jobsFolder);
    // The lock file sits beside the folder, not inside it: for "/home/u/jobs" it is
    // "/home/u/jobs.lock".
    path_ = (folder.parent_path() / "jobs.lock").string();
}

CSchedulerLock::~CSchedulerLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // releases the lock
    }
}

bool CSchedulerLock::TryAcquire() {
    if (fd_ >= 0) {
        return true;
    }
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    const std::string text = "process " + std::to_string(::getpid()) + ", " + holder_ + "\n";
    if (::ftruncate(fd, 0) != 0 || ::write(fd, text.data(), text.size()) < 0) {
        // The lock holds all the same; only the holder's name is missing.
    }
    fd_ = fd;
    return true;
}

bool CSchedulerLock::HeldElsewhere() const {
    if (fd_ >= 0) {
        return false;
    }
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;  // no lock file: nobody ever ran the jobs here
    }
    // A shared non-blocking lock fails only while some process keeps an exclusive one, so this
    // probe never waits, and its own shared lock goes away with the close.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

std::string CSchedulerLock::Holder() const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return {};
    }
    char buffer[256];
    const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (got <= 0) {
        return {};
    }
    std::string text(buffer, static_cast<std::size_t>(got));
    const std::size_t end = text.find('\n');
    // With no newline, find gives npos and the whole text read (at most 255 bytes) comes back.
    return text.substr(0, end);
}
