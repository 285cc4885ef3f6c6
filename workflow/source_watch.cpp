#include "workflow/source_watch.h"

#include <sys/stat.h>
#include <filesystem>

namespace {

/// How often a settling change is looked at, and how often the file is looked at whatever the
/// notifications say.
constexpr int kSettleLookMs = 200;
constexpr int kSafetyLookMs = 2000;

}  // namespace

FileSignature ReadFileSignature(const std::string& path) {
    FileSignature signature;
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return signature;
    }
    signature.exists = true;
    signature.size = status.st_size;
    signature.modifiedNs = status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
    signature.device = status.st_dev;
    signature.inode = status.st_ino;
    return signature;
}

std::string AbsoluteSourcePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

CSourceWatch::CSourceWatch(const std::string& path, QObject* parent)
    : QObject(parent),
      path_(AbsoluteSourcePath(path)),
      folder_(std::filesystem::path(path_).parent_path().string()) {
    seen_ = ReadFileSignature(path_);
    seenSince_ = Clock::now();
    asked_ = seen_;
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { OnNotified(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { OnNotified(); });
    connect(&settleTimer_, &QTimer::timeout, this, [this] { Look(); });
    connect(&safetyTimer_, &QTimer::timeout, this, [this] {
        Arm();
        if (!settleTimer_.isActive() && ReadFileSignature(path_) != seen_) {
            OnNotified();
        }
    });
    Arm();
    safetyTimer_.start(kSafetyLookMs);
}

CSourceWatch::~CSourceWatch() = default;

void CSourceWatch::Arm() {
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
    Look();
}

void CSourceWatch::Look() {
    const FileSignature now = ReadFileSignature(path_);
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
    if (lastAsked_ && moment - *lastAsked_ < kMinimumInterval) {
        return;  // asked again once the interval has passed, for the file as it is then
    }
    asked_ = now;
    lastAsked_ = moment;
    settleTimer_.stop();
    emit RunWanted();
}
