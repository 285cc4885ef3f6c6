/*
 * Keeps Tidewell runs that publish the same page to the same place from overlapping. The server,
 * folder and file name are hashed into a lock name, and a CDestinationLock is acquired within
 * `limit`. Waits and an unavailable lock are noted in the UpdateOutcome, and the caller gets the
 * lock in both cases. A timeout returns null with the outcome marked as a network failure.
 */
#include "workflow/publish_lock.h"

#include "transfer/ftp_failure_reason.h"
#include "transfer/ftp_url.h"
#include "transfer/sha256_text.h"
#include "workflow/split_file_name.h"

namespace {

/// "10 minutes", "1 minute" or, for a limit that is no whole number of minutes, "1.5 s".
std::string WaitText(std::chrono::milliseconds limit) {
    // For example, 600000 ms gives "10 minutes", while 90000 ms and 0 fall through to
    // DurationText.
    if (limit.count() > 0 && limit.count() % 60000 == 0) {
        const long long minutes = limit.count() / 60000;
        return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
    }
    return DurationText(limit);
}

/// The folder as the server sees it: "www/" and "www" are one folder.
std::string FolderForLock(std::string folder) {
    // Keeping at least one character leaves "/" intact, and "www//" becomes "www".
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

}  // namespace

std::string PublishLockName(const JobSettings& settings) {
    const std::optional<FtpServerAddress> address = ParseFtpServer(settings.ftpServer);
    // A server that does not parse falls back to its raw text, so only identical text shares a
    // lock.
    const std::string server = address ? CanonicalServer(*address) : settings.ftpServer;
    // Line feeds keep the parts apart: none of them can hold one.
    const std::string destination = server + "\n" + FolderForLock(settings.ftpDirectory) + "\n" +
                                    SourceFileName(settings.sourcePath);
    // Hashing yields a fixed-length name with no slashes, whatever characters the parts hold.
    return Sha256Hex(destination.data(), destination.size());
}

std::unique_ptr<CDestinationLock> LockPublishDestination(const JobSettings& settings,
                                                         UpdateOutcome& outcome,
                                                         std::chrono::milliseconds limit) {
    auto lock = std::make_unique<CDestinationLock>(PublishLockName(settings));
    switch (lock->Acquire(limit)) {
        case CDestinationLock::Outcome::Held:
            // A note is added only when time was actually spent waiting.
            if (lock->Waited().count() > 0) {
                outcome.notes.push_back("Waited " + DurationText(lock->Waited()) +
                                        " for another Tidewell run publishing the same page");
            }
            return lock;
        case CDestinationLock::Outcome::Unavailable:
            outcome.notes.push_back(
                "Published without the lock that keeps other Tidewell runs off the page: " +
                lock->Problem());
            // The lock is returned even though it is not held, so publishing goes on and the note
            // explains why.
            return lock;
        case CDestinationLock::Outcome::TimedOut:
            break;
    }
    // Reached only on TimedOut.
    outcome.failure = FailureKind::Network;
    outcome.reason = "Another Tidewell run was still publishing " +
                     QuotedName(SourceFileName(settings.sourcePath)) + " to " +
                     QuotedName(settings.ftpServer) + " after a wait of " + WaitText(limit) +
                     "; nothing was written or uploaded";
    return nullptr;
}
