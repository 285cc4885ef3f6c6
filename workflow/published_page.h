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

/// The page the job last published to its destination; none when nothing is known (never
/// published there, or the record is unreadable).
std::optional<PageDigest> LastPublishedPage(const JobSettings& settings);

/// Keeps `page` as the job's last published page at its destination, in the state folder
/// (owner-only). Raises CFileException when it cannot be kept.
void RememberPublishedPage(const JobSettings& settings, const PageDigest& page);
