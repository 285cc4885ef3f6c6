/*
 * Keeps a site's published versions on disk under SiteHistoryFolder. Each run's page list goes to
 * a numbered "<n>.site" text file of published=, changed=, destination= and page= lines. Each
 * page's bytes are stored once under "pages/", named by their SHA-256. KeepSitePage must store
 * every page before AddSiteVersion records the version, because ReadSiteHistory drops any version
 * whose page files are missing or of the wrong size. AddSiteVersion then prunes version files
 * beyond keep and the page files no remaining version names.
 */
#include "workflow/site_history.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>

#include "platform/file.h"
#include "platform/file_exception.h"
#include "platform/file_replacement.h"
#include "platform/local_clock.h"
#include "platform/user_folders.h"
#include "workflow/page_history.h"
#include "workflow/private_page.h"
#include "workflow/site_record.h"
#include "workflow/update_outcome.h"

namespace {

// Version files are "<number>.site"; other names in the folder, such as "." and "..", are passed
// over by VersionNumbers.
constexpr const char* kVersionSuffix = ".site";

bool IsHexDigest(const std::string& text) {
    // Only 64 lowercase hex characters pass, so uppercase digests and names like "." in the pages
    // folder are refused.
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

/// A whole non-negative number, or -1.
long long NumberOf(const std::string& text) {
    // At most 18 digits, so strtoll cannot overflow a long long; a sign, space or empty text gives
    // -1.
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::strtoll(text.c_str(), nullptr, 10);
}

/// Makes `folder` and those above it, owner-only. Raises CFileException.
void PrepareFolder(const std::string& folder) {
    // The chmod sets `folder` itself to 0700 even when it already existed with other rights.
    if (!MakeFolders(folder, 0700) || ::chmod(folder.c_str(), 0700) != 0) {
        throw CFileException(folder, "create", errno);
    }
}

/// The names in `folder`; none when it cannot be listed.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    // An unreadable folder yields an empty list rather than an error; callers treat that as no
    // versions or no pages.
    if (DIR* directory = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(directory)) {
            names.emplace_back(entry->d_name);
        }
        ::closedir(directory);
    }
    return names;
}

/// The numbers of the versions kept in `folder`, highest first.
std::vector<int> VersionNumbers(const std::string& folder) {
    std::vector<int> numbers;
    const std::string suffix = kVersionSuffix;
    for (const std::string& name : NamesIn(folder)) {
        // Example: "12.site", "3.site" and "0.site" give {12, 3}; 0, numbers of ten or more digits
        // and names like "x.site" are skipped.
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            const long long number = NumberOf(name.substr(0, name.size() - suffix.size()));
            if (number > 0 && number < 1000000000) {
                numbers.push_back(static_cast<int>(number));
            }
        }
    }
    std::sort(numbers.rbegin(), numbers.rend());
    return numbers;
}

/// Reads the version file; false when it is damaged.
bool ReadVersion(const std::string& path, SiteVersion& version) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::modeNoFollow)) {
        return false;
    }
    std::string text;
    try {
        text = file.ReadWhole();
    } catch (const CFileException&) {
        return false;
    }
    std::size_t start = 0;
    bool timed = false;
    while (start < text.size()) {
        // A last line without a newline is still read: find gives npos, which is capped at the
        // text's size.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.rfind("published=", 0) == 0) {
            const long long moment = NumberOf(line.substr(10));
            // The last published= line decides; a version without a valid one is reported as
            // damaged, and unknown lines are ignored.
            timed = moment >= 0;
            version.published = static_cast<std::time_t>(moment);
        } else if (line.rfind("destination=", 0) == 0) {
            version.destination = line.substr(12);
        } else if (line.rfind("changed=", 0) == 0) {
            // An unreadable count becomes 0 instead of damaging the version.
            version.changed = static_cast<int>(std::max(0LL, NumberOf(line.substr(8))));
        } else if (line.rfind("page=", 0) == 0) {
            // "page=<sha256> <size> <path>": the path last, as it may hold spaces.
            const std::string fields = line.substr(5);
            // Example: "<digest> 120 docs/a b.html" splits at the first two spaces into digest,
            // size 120 and path "docs/a b.html".
            const std::size_t first = fields.find(' ');
            const std::size_t second =
                first == std::string::npos ? first : fields.find(' ', first + 1);
            if (second == std::string::npos) {
                return false;
            }
            SitePageVersion page;
            page.page.sha256 = fields.substr(0, first);
            page.page.size = NumberOf(fields.substr(first + 1, second - first - 1));
            page.path = fields.substr(second + 1);
            // One bad page line damages the whole version, so a partly read page list is never
            // used.
            if (!IsHexDigest(page.page.sha256) || page.page.size < 0 ||
                !IsSafeSitePath(page.path)) {
                return false;
            }
            version.pages.push_back(std::move(page));
        }
    }
    return timed;
}

}  // namespace

std::string SiteHistoryFolder(const JobSettings& settings) {
    const std::string folder = HistoryFolder(settings);
    return folder.empty() ? folder : folder + "/site";
}

std::string KeptSitePagePath(const JobSettings& settings, const PageDigest& page) {
    return SiteHistoryFolder(settings) + "/pages/" + page.sha256;
}

std::vector<SiteVersion> ReadSiteHistory(const JobSettings& settings) {
    const std::string folder = SiteHistoryFolder(settings);
    std::vector<SiteVersion> versions;
    if (folder.empty()) {
        return versions;
    }
    for (const int number : VersionNumbers(folder)) {
        SiteVersion version;
        version.number = number;
        if (!ReadVersion(folder + "/" + std::to_string(number) + kVersionSuffix, version)) {
            continue;
        }
        // Only file type and size are checked here; lstat makes a symbolic link in the pages
        // folder count as missing.
        const bool whole =
            std::all_of(version.pages.begin(), version.pages.end(), [&](const auto& page) {
                struct stat status {};
                const std::string kept = KeptSitePagePath(settings, page.page);
                return ::lstat(kept.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                       status.st_size == page.page.size;
            });
        if (whole) {
            versions.push_back(std::move(version));
        }
    }
    return versions;
}

void KeepSitePage(const JobSettings& settings, const std::string& pagePath,
                  const PageDigest& page) {
    const std::string folder = SiteHistoryFolder(settings);
    if (folder.empty()) {
        throw CFileException("the state folder", "create",
                             "neither XDG_STATE_HOME nor HOME names a folder");
    }
    const std::string kept = KeptSitePagePath(settings, page);
    struct stat status {};
    // The file is named by the digest, so a regular file there of the recorded size is taken as
    // these bytes and not copied again.
    if (::lstat(kept.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size == page.size) {
        return;
    }
    PrepareFolder(folder + "/pages");
    // Copied with its digest checked: a page changed since it was hashed is never kept as it.
    CopyCheckedPage(pagePath, page, kept);
    ::chmod(kept.c_str(), 0600);
}

void AddSiteVersion(const JobSettings& settings, std::vector<SitePageVersion> pages, int changed,
                    std::time_t published, int keep) {
    const std::string folder = SiteHistoryFolder(settings);
    if (folder.empty()) {
        throw CFileException("the state folder", "create",
                             "neither XDG_STATE_HOME nor HOME names a folder");
    }
    // Read before writing, so the new number is one above the highest on disk; with no version
    // files left, numbering starts again at 1.
    std::vector<int> numbers = VersionNumbers(folder);
    if (keep > 0) {
        PrepareFolder(folder);
        // Pages are written in byte order of their paths, as SiteVersion.pages promises to
        // readers.
        std::sort(pages.begin(), pages.end(),
                  [](const auto& a, const auto& b) { return a.path < b.path; });
        std::string text = "published=" + std::to_string(static_cast<long long>(published)) +
                           "\nchanged=" + std::to_string(changed) +
                           "\ndestination=" + DestinationKey(settings) + "\n";
        for (const SitePageVersion& page : pages) {
            text += "page=" + page.page.sha256 + " " + std::to_string(page.page.size) + " " +
                    page.path + "\n";
        }
        const int number = numbers.empty() ? 1 : numbers.front() + 1;
        const std::string path = folder + "/" + std::to_string(number) + kVersionSuffix;
        // A failure here raises before any version or page is removed, leaving the history as it
        // was.
        ReplaceFileContent(path, text.data(), text.size());
        ::chmod(path.c_str(), 0600);
        numbers.insert(numbers.begin(), number);
    }
    // The versions beyond KEEP go, then every kept page that no remaining version names.
    const std::size_t kept = static_cast<std::size_t>(std::max(keep, 0));
    // Example: versions {5, 4, 3} with keep 2 become {6, 5, 4, 3}, and 4 and 3 are unlinked; keep
    // 0 or below writes nothing and unlinks all.
    for (std::size_t index = kept; index < numbers.size(); ++index) {
        ::unlink((folder + "/" + std::to_string(numbers[index]) + kVersionSuffix).c_str());
    }
    std::set<std::string> named;
    // The folder is listed again instead of trusting `numbers`, so a version whose unlink failed
    // still protects its pages.
    for (const int number : VersionNumbers(folder)) {
        SiteVersion version;
        if (!ReadVersion(folder + "/" + std::to_string(number) + kVersionSuffix, version)) {
            // A damaged version may still name pages: nothing is removed on a guess.
            return;
        }
        for (const SitePageVersion& page : version.pages) {
            named.insert(page.page.sha256);
        }
    }
    for (const std::string& name : NamesIn(folder + "/pages")) {
        // Only digest-named files are removed; anything else in the pages folder is left alone.
        if (IsHexDigest(name) && named.count(name) == 0) {
            ::unlink((folder + "/pages/" + name).c_str());
        }
    }
}

std::string OtherSiteDestinationProblem(const SiteVersion& version, const JobSettings& settings) {
    if (version.destination == DestinationKey(settings)) {
        return {};
    }
    return "version " + std::to_string(version.number) +
           " was published to another server or remote folder than the job's now (" +
           DestinationName(settings) + "), so it is not published there";
}

bool IsLiveSiteVersion(const SiteVersion& version, const std::vector<SiteVersion>& history,
                       const JobSettings& settings) {
    // An older version is never live, nor is the newest when the job's destination has changed
    // since.
    return !history.empty() && history.front().number == version.number &&
           version.destination == DestinationKey(settings);
}

std::string DescribeSiteVersion(const SiteVersion& version) {
    const std::size_t pages = version.pages.size();
    // Gives "<number>  <local time>  <count> pages, <changed> changed", with "page" when there is
    // exactly one.
    return std::to_string(version.number) + "  " + LocalTimestamp(version.published) + "  " +
           GroupDigits(pages) + (pages == 1 ? " page" : " pages") + ", " +
           std::to_string(version.changed) + " changed";
}
