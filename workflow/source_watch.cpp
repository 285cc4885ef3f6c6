/*
 * Watches a job's source, a single file or a folder of pages, and emits RunWanted once a change
 * has settled. A file's signature comes from stat: size, modification time, device and inode. A
 * folder's signature is its count of picked pages plus a digest over each page's path and file
 * signature. Qt watcher notifications and the safety timer lead to OnNotified, which re-arms the
 * watches and starts the settle timer. That timer calls Look until the signature has held still
 * for kSettleTime and kMinimumInterval has passed since the last request; asked_ keeps the state
 * last asked for, so it is never asked for twice.
 */
#include "workflow/source_watch.h"

#include <sys/stat.h>
#include <filesystem>
#include <set>

#include "platform/file_exception.h"
#include "workflow/site_pages.h"

namespace {

/// How often a settling change is looked at, and how often the file is looked at whatever the
/// notifications say.
constexpr int kSettleLookMs = 200;
constexpr int kSafetyLookMs = 2000;

}  // namespace

// A missing path, or anything but a regular file, returns the default signature with exists false.
FileSignature ReadFileSignature(const std::string& path) {
    FileSignature signature;
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return signature;
    }
    signature.exists = true;
    signature.size = status.st_size;
    // Seconds and nanoseconds are folded together, so two writes within the same second still
    // differ.
    signature.modifiedNs = status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
    signature.device = status.st_dev;
    signature.inode = status.st_ino;
    return signature;
}

// Here size is the number of picked pages, not bytes. When `folders` is given, it receives the
// root and every folder that holds a page, each once and sorted, because they come from a
// std::set.
FileSignature ReadFolderSignature(const WatchTarget& target, std::vector<std::string>* folders) {
    FileSignature signature;
    struct stat status;
    if (::stat(target.path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return signature;
    }
    SiteListing listing;
    try {
        listing = ListSitePages(
            target.path, {SplitPatternList(target.include), SplitPatternList(target.exclude)});
    } catch (const CFileException&) {
        // A folder that cannot be stat'ed or is not a directory gets the same result earlier.
        return signature;  // a folder that cannot be listed is as good as missing
    }
    signature.exists = true;
    signature.device = status.st_dev;
    signature.inode = status.st_ino;
    signature.size = static_cast<long long>(listing.pages.size());
    // FNV-1a over each page's path and signature: cheap, and any change of one changes it.
    unsigned long long digest = 14695981039346656037ULL;
    const auto mix = [&digest](const void* bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            digest = (digest ^ static_cast<const unsigned char*>(bytes)[i]) * 1099511628211ULL;
        }
    };
    std::set<std::string> pageFolders{target.path};
    for (const std::string& page : listing.pages) {
        const std::string path = target.path + "/" + page;
        const FileSignature one = ReadFileSignature(path);
        // The extra byte is the string's terminating null, which separates each path from the
        // bytes hashed after it.
        mix(page.data(), page.size() + 1);
        mix(&one.size, sizeof one.size);
        mix(&one.modifiedNs, sizeof one.modifiedNs);
        mix(&one.inode, sizeof one.inode);
        pageFolders.insert(std::filesystem::path(path).parent_path().string());
    }
    signature.pagesDigest = digest;
    if (folders != nullptr) {
        folders->assign(pageFolders.begin(), pageFolders.end());
    }
    return signature;
}

std::string AbsoluteSourcePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // If the absolute path cannot be formed, the path is kept as given.
    return error ? path : absolute.lexically_normal().string();
}

CSourceWatch::CSourceWatch(const WatchTarget& target, QObject* parent)
    : QObject(parent),
      path_(AbsoluteSourcePath(target.path)),
      include_(target.include),
      exclude_(target.exclude),
      folder_(std::filesystem::path(path_).parent_path().string()) {
    // seen_ and asked_ both start at the current signature, so the state found at construction
    // never asks for a run.
    seen_ = ReadSignature();
    seenSince_ = Clock::now();
    asked_ = seen_;
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { OnNotified(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { OnNotified(); });
    connect(&settleTimer_, &QTimer::timeout, this, [this] { Look(); });
    // Re-arming here picks up new page folders or a replaced file. A change that no notification
    // reported counts as a notification, unless a settle is already under way.
    connect(&safetyTimer_, &QTimer::timeout, this, [this] {
        Arm();
        if (!settleTimer_.isActive() && ReadSignature() != seen_) {
            OnNotified();
        }
    });
    Arm();
    safetyTimer_.start(kSafetyLookMs);
}

CSourceWatch::~CSourceWatch() = default;

FileSignature CSourceWatch::ReadSignature(std::vector<std::string>* folders) const {
    std::error_code error;
    if (std::filesystem::is_directory(path_, error)) {
        return ReadFolderSignature(Target(), folders);
    }
    return ReadFileSignature(path_);
}

// For a single file, the parent folder is watched as well, so that the file's creation or return
// is noticed.
void CSourceWatch::Arm() {
    std::error_code isFolderError;
    if (std::filesystem::is_directory(path_, isFolderError)) {
        // A folder of pages: the folders that hold them, each once.
        std::vector<std::string> pageFolders;
        ReadFolderSignature(Target(), &pageFolders);
        const QStringList watched = watcher_.directories();
        for (const std::string& folder : pageFolders) {
            if (!watched.contains(QString::fromStdString(folder))) {
                watcher_.addPath(QString::fromStdString(folder));
            }
        }
        return;
    }
    const QString folder = QString::fromStdString(folder_);
    std::error_code error;
    if (!watcher_.directories().contains(folder) && std::filesystem::is_directory(folder_, error)) {
        watcher_.addPath(folder);
    }
    const QString file = QString::fromStdString(path_);
    const bool watched = watcher_.files().contains(file);
    const FileSignature now = ReadFileSignature(path_);
    if (!now.exists) {
        if (watched) {
            // The folder watch stays in place and reports the file if it comes back.
            watcher_.removePath(file);
        }
        return;
    }
    // A file renamed over the old one is another inode: the watch moves to it.
    if (!watched || now.inode != watchedInode_) {
        if (watched) {
            watcher_.removePath(file);
        }
        watcher_.addPath(file);
        watchedInode_ = now.inode;
    }
}

void CSourceWatch::OnNotified() {
    Arm();
    if (!settleTimer_.isActive()) {
        settleTimer_.start(kSettleLookMs);
    }
    // Looking at once records a fresh change in seen_ and seenSince_, which starts the settle
    // clock.
    Look();
}

// Example: a write at t=0 updates seen_. Later looks, every kSettleLookMs, find the same signature
// and wait until t reaches kSettleTime. They then emit RunWanted, unless the last request was less
// than kMinimumInterval ago.
void CSourceWatch::Look() {
    const FileSignature now = ReadSignature();
    const Clock::time_point moment = Clock::now();
    if (now != seen_) {
        seen_ = now;
        seenSince_ = moment;
        return;  // still changing: looked at again until it settles
    }
    // Nothing to publish while the file is missing or is what was last asked for.
    if (!now.exists || now == asked_) {
        settleTimer_.stop();
        return;
    }
    if (moment - seenSince_ < kSettleTime) {
        return;
    }
    // The settle timer keeps running here, so the request is retried on later looks.
    if (lastAsked_ && moment - *lastAsked_ < kMinimumInterval) {
        return;  // asked again once the interval has passed, for the file as it is then
    }
    asked_ = now;
    lastAsked_ = moment;
    settleTimer_.stop();
    emit RunWanted();
}
