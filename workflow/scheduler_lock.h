#pragma once

#include <string>

/// The lock that makes one process per user the one that runs the jobs of a jobs folder on
/// their schedules: a `tidewell --serve` or a Tidewell window. It is an advisory lock on the
/// file "jobs.lock" beside the folder, which also names the holder; the system releases it when
/// the holder ends, however it ends.
class CSchedulerLock {
public:
    /// `jobsFolder` is the folder whose jobs the lock guards; `holder` says who would hold it
    /// ("tidewell --serve", "the Tidewell window").
    CSchedulerLock(std::string jobsFolder, std::string holder);
    ~CSchedulerLock();
    CSchedulerLock(const CSchedulerLock&) = delete;
    CSchedulerLock& operator=(const CSchedulerLock&) = delete;

    /// Takes the lock when no other process holds it; true when this process holds it now.
    /// False too while the folder that holds the lock file does not exist.
    bool TryAcquire();
    bool Held() const { return fd_ >= 0; }
    /// Whether another process holds the lock now; looks without taking it.
    bool HeldElsewhere() const;
    /// Who holds the lock, as the holder wrote it ("process 1234, tidewell --serve"); empty
    /// when no one says.
    std::string Holder() const;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::string holder_;
    int fd_ = -1;
};
