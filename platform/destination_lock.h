#pragma once

#include <chrono>
#include <string>

/// How long a run waits for another Tidewell process's upload to the same page before it
/// gives up.
inline constexpr std::chrono::milliseconds kDestinationLockWait = std::chrono::minutes(10);

/// The owner-only folder that holds the destination locks: "$XDG_RUNTIME_DIR/tidewell/locks"
/// when XDG_RUNTIME_DIR is a folder of the user's alone (owned, mode 0700), else
/// "/run/user/<uid>/tidewell/locks" when that runtime folder is the user's own (a run from cron has
/// no XDG_RUNTIME_DIR but must meet the desktop's runs at the same lock), else "locks" in
/// Tidewell's state folder. Empty when none of them can be named.
std::string DestinationLockFolder();

/// An exclusive lock on one upload destination, shared by every Tidewell process of the user:
/// an advisory lock (flock) on a file in DestinationLockFolder(). While one run holds it, the
/// others that ask for it wait. The system releases it when the holder ends, however it ends.
class CDestinationLock {
public:
    enum class Outcome {
        Held,         ///< the lock is this object's until it ends
        Unavailable,  ///< the lock folder or file cannot be made: see Problem()
        TimedOut,     ///< another holder kept it past the limit of the wait
    };

    /// `name` names the destination: letters, digits, "-" and "_" (a hash, say); the lock file
    /// is "<name>.lock".
    explicit CDestinationLock(std::string name);
    ~CDestinationLock();
    CDestinationLock(const CDestinationLock&) = delete;
    CDestinationLock& operator=(const CDestinationLock&) = delete;

    /// Takes the lock, waiting in short sleeps while another holder has it, for at most
    /// `limit`.
    Outcome Acquire(std::chrono::milliseconds limit = kDestinationLockWait);
    bool Held() const { return fd_ >= 0; }
    /// Why the lock was Unavailable, in the user's terms.
    const std::string& Problem() const { return problem_; }
    /// How long the last Acquire waited for another holder.
    std::chrono::milliseconds Waited() const { return waited_; }
    /// The lock file.
    const std::string& Path() const { return path_; }

private:
    std::string name_;
    std::string path_;
    std::string problem_;
    std::chrono::milliseconds waited_{0};
    int fd_ = -1;
};
