#pragma once

#include <string>

class CProfileDocument;
class SettingsReader;

/// The logins a site run uses side by side unless the job says otherwise. Publishing 1 000 pages
/// of 20 KB in 20 folders to a local vsftpd took 18.8 s over 1 login, 9.3 s over 2, 4.4 s over 4
/// and 3.3 s over 8 (10 changed pages: 17.7, 5.9, 3.4 and 3.1 s): 4 gains most of it, and twice
/// the logins gain little more while servers often allow only a few per address.
inline constexpr int kDefaultSiteConnections = 4;
/// The range of CONNECTIONS: servers commonly allow a few logins per address, rarely dozens.
inline constexpr int kMaxSiteConnections = 16;

/// How a job publishes, beside what it publishes: the keys a settings file or job file may hold
/// next to the fields' own. A file without them publishes as before they existed.
struct PublishOptions {
    /// Uploads nothing when the rewritten page equals the last page this job published to the
    /// same server and folder, and the remote file still has its size.
    bool onlyChanged = false;
    /// Runs the job when its source file changes, once it has stayed the same for a moment.
    bool watch = false;
    /// The page's public address (http:// or https://); when set, a run checks after the upload
    /// that the address serves exactly the uploaded page. Empty: no check.
    std::string publicUrl;
    /// How many published pages the job's history keeps.
    int keep = 10;
    /// When the source is a folder: the glob patterns of the pages it publishes, separated by
    /// spaces (see SitePatterns); empty for "*.html *.htm".
    std::string include;
    /// When the source is a folder: the glob patterns of files and folders left out.
    std::string exclude;
    /// When the source is a folder: a page whose source is gone is removed from the server, if
    /// this job published it there (see RemoveSitePage). Off: nothing is ever removed.
    bool deleteRemoved = false;
    /// When the source is a folder: how many logins publish its pages side by side.
    int connections = kDefaultSiteConnections;
};

inline constexpr const char* kOnlyChangedKey = "ONLYCHANGED";
inline constexpr const char* kWatchKey = "WATCH";
inline constexpr const char* kPublicUrlKey = "PUBLICURL";
inline constexpr const char* kKeepKey = "KEEP";
inline constexpr const char* kIncludeKey = "INCLUDE";
inline constexpr const char* kExcludeKey = "EXCLUDE";
inline constexpr const char* kDeleteKey = "DELETE";
inline constexpr const char* kConnectionsKey = "CONNECTIONS";

/// The range of KEEP: 0 keeps no history.
inline constexpr int kMaxKeep = 1000;

/// The options a new job starts with: only changed pages are published.
PublishOptions NewJobPublishOptions();

/// Why `url` cannot be a public address (not http:// or https:// with a host, or holding
/// spaces or control characters); empty when it can, and for an empty `url`.
std::string PublicUrlProblem(const std::string& url);

/// The options `reader` holds; a missing key keeps the value of PublishOptions{}. Raises
/// CFileException naming the file and the key for a value that is none (ONLYCHANGED, WATCH or
/// DELETE other than 0 or 1, KEEP outside 0 to kMaxKeep, CONNECTIONS outside 1 to
/// kMaxSiteConnections, a PUBLICURL that PublicUrlProblem refuses).
PublishOptions ReadPublishOptions(const SettingsReader& reader);

/// Writes every option into the settings section of `document`; INCLUDE, EXCLUDE, DELETE and
/// CONNECTIONS only when set (CONNECTIONS when not the default), so that files of jobs with a
/// single page stay as they were.
void StorePublishOptions(CProfileDocument& document, const PublishOptions& options);

struct JobSettings;

/// The name under which a job's published state and history are kept: the job's name, or for
/// unnamed settings (the window's own, `--run-once --settings`) ".settings-" and 16 hex digits
/// of the SHA-256 of the settings file's path, a name no job can have (job names never start
/// with a dot).
std::string PublishStateName(const JobSettings& settings);
