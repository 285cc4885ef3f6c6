#pragma once

#include <optional>
#include <string>

struct JobSettings;

/// What a page is known by once published: its SHA-256 and its size.
struct PageDigest {
    /// 64 lower-case hex digits.
    std::string sha256;
    long long size = 0;
    bool operator==(const PageDigest&) const = default;
};

/// The digest of the file at `path`, read in blocks (the page is never held whole for it).
/// Raises CFileException when the file cannot be read.
PageDigest DigestOfFile(const std::string& path);

/// The remote place a job's page goes to, as the first 16 hex digits of its lock's name (see
/// PublishLockName: the server, the folder and the file name): the same page sent to another
/// server or folder is another publication.
std::string DestinationKey(const JobSettings& settings);

/// The remote place a job's page goes to as the user reads it: "ftp://host:21/www/page.html"
/// (the server as the lock names it, the folder and the file name; never a user or password).
std::string DestinationName(const JobSettings& settings);

/// The page last published to the job's destination, by this job or any other job or settings
/// file that publishes there; none when nothing is known (never published there, an upload
/// there that did not end well, or an unreadable record).
std::optional<PageDigest> LastPublishedPage(const JobSettings& settings);

/// Keeps `page` as the page last published to the job's destination, in the state folder
/// (owner-only). Raises CFileException when it cannot be kept.
void RememberPublishedPage(const JobSettings& settings, const PageDigest& page);

/// Forgets what was published to the job's destination: done before an upload begins, so that
/// an upload that ends badly (half sent, its reply lost, its page not served) leaves nothing
/// known, never the page before it. Raises CFileException when the record stays.
void ForgetPublishedPage(const JobSettings& settings);
