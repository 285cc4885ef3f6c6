#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

/// What tells one state of a file from another without reading it: a file replaced by a new one
/// (an editor's save by rename) has another inode even when its size and time are the same.
struct FileSignature {
    bool exists = false;
    long long size = 0;
    long long modifiedNs = 0;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    /// A folder of pages: a digest of every picked page's path and signature, so that a page
    /// written, added, removed or renamed anywhere below changes it.
    unsigned long long pagesDigest = 0;

    bool operator==(const FileSignature&) const = default;
};

/// The signature of the file at `path` now; `exists` is false when there is no file there.
FileSignature ReadFileSignature(const std::string& path);

/// What a watch looks at: one source file, or a folder of pages with the INCLUDE and EXCLUDE
/// lists that pick them (see ListSitePages). A path alone is a file's watch, or a folder's with
/// the default pages.
struct WatchTarget {
    WatchTarget() = default;
    WatchTarget(std::string sourcePath) : path(std::move(sourcePath)) {}  // NOLINT: a path alone
    WatchTarget(std::string sourcePath, std::string includeList, std::string excludeList)
        : path(std::move(sourcePath)),
          include(std::move(includeList)),
          exclude(std::move(excludeList)) {}

    std::string path;
    std::string include;
    std::string exclude;

    bool operator==(const WatchTarget&) const = default;
};

/// The signature of the pages `target` picks below its folder now; `exists` is false when the
/// folder cannot be listed. The folders holding pages are added to `folders` when given.
FileSignature ReadFolderSignature(const WatchTarget& target,
                                  std::vector<std::string>* folders = nullptr);

/// Watches one source file, or a folder of pages and every folder below it, and asks for a run
/// once a change of it has settled (a burst of changes to many pages is one run).
///
/// The file and its folder are both watched: an editor that saves by writing a new file and
/// renaming it over the old one ends the watch on the old file, and the folder's change puts
/// the watch on the new one. A change counts once the file has kept the same signature for
/// kSettleTime; a source that keeps changing asks at most once per kMinimumInterval, counted
/// from the last run asked for. A missing file asks nothing until it is back. A slow look at the
/// file beside the notifications catches what they miss (a folder that did not exist yet).
///
/// Lives on the thread of its owner, which must run a Qt event loop.
class CSourceWatch : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kSettleTime{2000};
    static constexpr std::chrono::milliseconds kMinimumInterval{10000};

    /// Watches `target` (its path made absolute against the current directory now). The source
    /// as it is now is the state the page already has: only a later change asks for a run.
    explicit CSourceWatch(const WatchTarget& target, QObject* parent = nullptr);
    ~CSourceWatch() override;

    /// The absolute path watched.
    const std::string& Path() const { return path_; }
    /// What is watched, its path absolute.
    WatchTarget Target() const { return {path_, include_, exclude_}; }

signals:
    /// The source changed and has settled: publish it.
    void RunWanted();

private:
    /// Puts the file and its folder under the watcher when they exist and are not yet, and
    /// moves the file's watch to a new inode; for a folder of pages, every folder that holds
    /// pages (a page written in place shows at the next slow look).
    void Arm();
    /// The source's signature now: the file's, or the folder's pages'.
    FileSignature ReadSignature(std::vector<std::string>* folders = nullptr) const;
    /// Something may have changed: looks at the file until the change has settled.
    void OnNotified();
    /// One look at the file: notes a change, or asks for the run once it has settled and the
    /// minimum interval has passed.
    void Look();

    using Clock = std::chrono::steady_clock;

    std::string path_;
    std::string include_;
    std::string exclude_;
    std::string folder_;
    QFileSystemWatcher watcher_;
    /// Looks at the file often while a change settles.
    QTimer settleTimer_;
    /// Looks at the file now and then whatever the notifications say.
    QTimer safetyTimer_;
    /// The inode the file's watch is on.
    unsigned long long watchedInode_ = 0;
    /// The signature last seen and since when the file has kept it.
    FileSignature seen_;
    Clock::time_point seenSince_;
    /// The signature of the last run asked for, or of the file when the watch began.
    FileSignature asked_;
    std::optional<Clock::time_point> lastAsked_;
};

/// The absolute form of `path` against the current directory, normalised; `path` itself when
/// it cannot be made absolute.
std::string AbsoluteSourcePath(const std::string& path);
