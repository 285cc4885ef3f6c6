#pragma once

#include <optional>
#include <string>
#include <vector>

#include "transfer/untrusted_peer.h"
#include "workflow/upload_job.h"

/// What became of one upload.
struct UploadResult {
    /// True only when the whole file arrived under its live name.
    bool arrived = false;
    /// Nothing was uploaded: the job's `unchangedSize` matched the remote file's size.
    bool unchanged = false;
    /// One line in the user's terms when the upload failed, with the server's last reply where
    /// there is one. Never holds the password.
    std::string reason;
    /// Fallbacks the upload took on the way, for the run log.
    std::vector<std::string> notes;
    /// The server whose certificate or host key was refused, when that is why the upload failed.
    std::optional<UntrustedPeer> refusedPeer;

    /// The remote file holds the page: uploaded now, or found unchanged.
    explicit operator bool() const { return arrived || unchanged; }
};

/// Uploads the job's file: connects and logs in, changes to the FTP directory and sends the file
/// in binary under a temporary name, then renames it over the local file's name, so that the
/// live remote file is either the old page or the whole new one. After a completed upload the
/// temporary files that uploads cut off more than a day ago left in the folder are removed (see
/// RemoveStaleTemporaryFiles); what that did or could not do is in the notes. A name, directory,
/// user or password holding a control character fails before any connection. With
/// `unchangedSize`, a remote file of that size is left alone and the result says `unchanged`; a
/// remote file of another size, a missing one, or a server that reports no size gets the upload.
/// The job's `beforeSending` runs just before the page is sent.
UploadResult UploadFile(const UploadJob& job);
