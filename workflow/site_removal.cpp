/*
 * Deletes a site page from the server after its source is gone, but only when the server still
 * holds what this job last published there. RemoveSitePage checks the path and takes the page's
 * destination lock, which is held until it returns. It then reads the page's last published digest
 * and looks the path up through the shared connection. Only a file whose size equals the recorded
 * size is deleted, by name, in the page's folder. The page's published record is forgotten when
 * the server holds nothing there, holds something else, or after the delete succeeds.
 */
#include "workflow/site_removal.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "platform/file_exception.h"
#include "workflow/publish_lock.h"
#include "workflow/published_page.h"
#include "workflow/site_record.h"

namespace {

/// Forgets what was published at the page's destination; a record that stays is a note.
void ForgetPage(const JobSettings& page, const std::string& relativePath,
                std::vector<std::string>& notes) {
    try {
        // A failure to forget only becomes a note, so the caller's removal result stands.
        ForgetPublishedPage(page);
    } catch (const CFileException& error) {
        notes.push_back(relativePath +
                        ": what was published cannot be forgotten: " + error.Describe());
    }
}

}  // namespace

bool SitePageSourceIsGone(const JobSettings& site, const std::string& relativePath) {
    struct stat status {};
    const std::string path = JoinSitePath(site.sourcePath, relativePath);
    // lstat means a dangling symbolic link still counts as present. Only "no such entry" or "a
    // path part is not a folder" count as gone; any other error, such as permission denied, does
    // not.
    return ::lstat(path.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

RemovalResult RemoveSitePage(const JobSettings& site, const std::string& relativePath,
                             SiteConnection& connection, std::vector<std::string>& notes,
                             std::string& reason) {
    if (!IsSafeSitePath(relativePath)) {
        notes.push_back(relativePath + ": not a path below the remote folder; left alone");
        return RemovalResult::NotTheJobs;
    }
    const JobSettings page = SitePageSettings(site, relativePath);
    UpdateOutcome lockOutcome;
    // The lock is released when `lock` goes out of scope, so the lookup and the delete both happen
    // while it is held.
    const std::unique_ptr<CDestinationLock> lock = LockPublishDestination(page, lockOutcome);
    notes.insert(notes.end(), lockOutcome.notes.begin(), lockOutcome.notes.end());
    if (!lock) {
        reason = lockOutcome.reason;
        return RemovalResult::Failed;
    }
    const std::optional<PageDigest> published = LastPublishedPage(page);
    using State = SiteConnection::RemoteLookup::State;
    const SiteConnection::RemoteLookup remote = connection.Lookup(relativePath);
    // The server could not be looked at, so nothing is deleted and the page's record is kept for a
    // later run.
    if (remote.state == State::Unknown) {
        notes.push_back(relativePath +
                        ": its source is gone, but it was left on the server: " + remote.why);
        return RemovalResult::NotKnown;
    }
    if (remote.state == State::Missing) {
        // The server holds nothing at the path, so the record is dropped and no delete is
        // attempted.
        ForgetPage(page, relativePath, notes);
        return RemovalResult::AlreadyGone;
    }
    if (!published) {
        // An upload that ended badly, or a record lost: what is there may be anyone's.
        notes.push_back(relativePath +
                        ": its source is gone, but it was left on the server: what was last "
                        "published there is not known");
        // Without a record there is nothing to forget, and the server entry is left alone.
        return RemovalResult::NotTheJobs;
    }
    // For a page published at 2048 bytes, a 2050-byte file on the server, or a folder at that
    // path, is left in place. Its record is still forgotten.
    if (remote.entry.kind != RemoteEntry::Kind::File || remote.entry.size != published->size) {
        notes.push_back(relativePath +
                        ": its source is gone, but it was left on the server: the server holds " +
                        (remote.entry.kind != RemoteEntry::Kind::File
                             ? std::string("something other than a file")
                             : "another file (" + std::to_string(remote.entry.size) +
                                   " bytes, not the " + std::to_string(published->size) +
                                   " published)") +
                        " there");
        ForgetPage(page, relativePath, notes);
        return RemovalResult::NotTheJobs;
    }
    // The folders on the way were listed as folders: the change goes down the same names.
    CFtpConnection* folder = connection.In(SiteFolderOf(relativePath), reason, false);
    if (folder == nullptr) {
        return RemovalResult::Failed;
    }
    // Only the last part of the path is deleted, relative to the folder handle returned by In.
    if (!folder->DeleteFile(SiteNameOf(relativePath))) {
        reason = folder->LastError();
        return RemovalResult::Failed;
    }
    // The record is forgotten only after the delete succeeded; a Failed result keeps it.
    ForgetPage(page, relativePath, notes);
    notes.push_back(relativePath + ": removed from the server, its source is gone");
    return RemovalResult::Removed;
}
