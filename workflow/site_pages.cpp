#include "workflow/site_pages.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_exception.h"

namespace {

/// A file descriptor closed when the object goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    /// Hands the descriptor over (to fdopendir, which closes it).
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

/// Whether `pattern` matches the entry named `name` at `relativePath`: on the path when the
/// pattern holds "/", on the name otherwise.
bool Matches(const std::string& pattern, const std::string& name, const std::string& relativePath) {
    if (pattern.find('/') != std::string::npos) {
        return ::fnmatch(pattern.c_str(), relativePath.c_str(), FNM_PATHNAME | FNM_PERIOD) == 0;
    }
    return ::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0;
}

bool MatchesAny(const std::vector<std::string>& patterns, const std::string& name,
                const std::string& relativePath) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
        return Matches(pattern, name, relativePath);
    });
}

/// One walk: the patterns and what was found so far.
class SiteWalk {
public:
    explicit SiteWalk(const SitePatterns& patterns)
        : include_(patterns.include.empty() ? SplitPatternList(kDefaultSiteInclude)
                                            : patterns.include),
          exclude_(patterns.exclude) {}

    /// Lists the folder open at `fd` (taken over), whose path below the site is `prefix`
    /// ("" for the site folder, else ending in "/").
    void Walk(Descriptor fd, const std::string& prefix) {
        // fdopendir takes the descriptor over; a duplicate keeps `fd` for the openat calls.
        DIR* folder = ::fdopendir(::dup(fd.get()));
        if (folder == nullptr) {
            Skip(prefix, std::string("the folder cannot be listed: ") + std::strerror(errno));
            return;
        }
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(folder);
        for (const std::string& name : names) {
            Visit(fd.get(), name, prefix + name);
        }
    }

    SiteListing Finish() {
        std::sort(listing_.pages.begin(), listing_.pages.end());
        std::sort(listing_.skipped.begin(), listing_.skipped.end(),
                  [](const SkippedSiteEntry& a, const SkippedSiteEntry& b) {
                      return a.relativePath < b.relativePath;
                  });
        return std::move(listing_);
    }

private:
    void Visit(int parent, const std::string& name, const std::string& relativePath) {
        // Hidden entries (".git", an editor's ".page.html.swp") are never pages of the site.
        if (name.front() == '.' || MatchesAny(exclude_, name, relativePath)) {
            return;
        }
        struct stat status {};
        if (::fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (MatchesAny(include_, name, relativePath)) {
                Skip(relativePath, std::string("it cannot be examined: ") + std::strerror(errno));
            }
            return;
        }
        if (S_ISDIR(status.st_mode)) {
            Descriptor child(
                ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child.get() < 0) {
                Skip(relativePath + "/",
                     std::string("the folder cannot be opened: ") + std::strerror(errno));
                return;
            }
            Walk(std::move(child), relativePath + "/");
            return;
        }
        const bool picked = MatchesAny(include_, name, relativePath);
        if (S_ISLNK(status.st_mode)) {
            // A linked folder may hold pages: say why they are left out.
            struct stat target {};
            const bool linkedFolder =
                ::fstatat(parent, name.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode);
            if (picked || linkedFolder) {
                Skip(relativePath, "it is a symbolic link, which is never followed");
            }
            return;
        }
        if (!picked) {
            return;
        }
        if (!S_ISREG(status.st_mode)) {
            Skip(relativePath, "it is not a regular file");
            return;
        }
        // Tried now, so that the run knows before it starts which pages it cannot read.
        const Descriptor page(
            ::openat(parent, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (page.get() < 0) {
            Skip(relativePath, std::string("it cannot be read: ") + std::strerror(errno));
            return;
        }
        listing_.pages.push_back(relativePath);
    }

    void Skip(const std::string& relativePath, std::string reason) {
        listing_.skipped.push_back({relativePath, std::move(reason)});
    }

    std::vector<std::string> include_;
    std::vector<std::string> exclude_;
    SiteListing listing_;
};

}  // namespace

std::vector<std::string> SplitPatternList(const std::string& list) {
    std::vector<std::string> patterns;
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t end = list.find_first_of(" \t", start);
        const std::size_t stop = end == std::string::npos ? list.size() : end;
        if (stop > start) {
            patterns.push_back(list.substr(start, stop - start));
        }
        start = stop + 1;
    }
    return patterns;
}

SiteListing ListSitePages(const std::string& folder, const SitePatterns& patterns) {
    Descriptor root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.get() < 0) {
        throw CFileException(folder, "list", errno);
    }
    SiteWalk walk(patterns);
    walk.Walk(std::move(root), "");
    return walk.Finish();
}
