#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/destination_lock.h"
#include "workflow/job_settings.h"
#include "workflow/update_outcome.h"

/// The name of the lock of the page that `settings` publish: the SHA-256 in hex of the server
/// (as ParseFtpServer reads it, so "host" and "ftp://host:21" are one server), the remote
/// folder and the remote file name.
std::string PublishLockName(const JobSettings& settings);

/// Takes the lock of the page that `settings` publish, shared with every Tidewell process of
/// the user, waiting up to `limit` while another run holds it; a wait is a note in `outcome`.
/// When the wait reaches its limit, `outcome` fails (as a network failure, so a scheduled run
/// tries again) with a reason, and null comes back. When no lock can be had at all (no
/// runtime or state folder), the run goes on without one, with a note.
std::unique_ptr<CDestinationLock> LockPublishDestination(
    const JobSettings& settings, UpdateOutcome& outcome,
    std::chrono::milliseconds limit = kDestinationLockWait);
