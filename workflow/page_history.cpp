/*
 * Keeps a folder per job of published pages as numbered pairs of files: "N.page" holds the copy
 * and "N.info" holds its description, one field per line. ReadHistory lists the numbers that have
 * a description, newest first, and keeps only versions whose fields parse and whose page still has
 * the recorded size. AddToHistory uses that list to skip a repeat of the newest page. Otherwise it
 * copies the new page under the next free number, writes its description and trims to the newest
 * `keep`. OtherDestinationProblem, IsLiveVersion and VersionBeforeLive judge versions read this
 * way against the job's current settings.
 */
#include "workflow/page_history.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/file.h"
#include "platform/file_exception.h"
#include "platform/file_replacement.h"
#include "platform/local_clock.h"
#include "platform/user_folders.h"
#include "workflow/job_settings.h"
#include "workflow/state_record.h"
#include "workflow/update_outcome.h"

namespace {

constexpr const char* kPageSuffix = ".page";
constexpr const char* kInfoSuffix = ".info";

/// The version number a file name of the history folder stands for ("12.page" gives 12), or 0
/// for any other name (a temporary file of an unfinished copy, say).
int VersionOfName(const std::string& name, const std::string& suffix) {
    // A name no longer than the suffix, or not ending in it, is no version: ".page" alone gives 0.
    if (name.size() <= suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return 0;
    }
    const std::string digits = name.substr(0, name.size() - suffix.size());
    // More than nine digits could overflow int, so they are refused. A leading zero is refused so
    // that each number has one spelling ("012.page" is not 12), and this also rules out "0.page".
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos ||
        digits[0] == '0') {
        return 0;
    }
    // Nine digits at most, so even 999999999 fits in int.
    return std::atoi(digits.c_str());
}

/// Every version number that has a file of `suffix` in `folder`, in no order.
std::vector<int> NumbersIn(const std::string& folder, const std::string& suffix) {
    std::vector<int> numbers;
    // A missing or unreadable folder yields no numbers, which is an empty history rather than an
    // error.
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return numbers;
    }
    while (const dirent* entry = ::readdir(directory)) {
        // ".", ".." and any unrelated name give 0, so only positive numbers are collected.
        if (const int number = VersionOfName(entry->d_name, suffix); number > 0) {
            numbers.push_back(number);
        }
    }
    ::closedir(directory);
    return numbers;
}

// Only nonempty plain digits pass, with no sign, so the value is never negative. Eighteen digits
// at most stays below the long long limit of about 9.2e18, so atoll cannot overflow.
bool ReadNumber(const std::string& text, long long& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 18) {
        return false;
    }
    value = std::atoll(text.c_str());
    return true;
}

/// The version `number` of `folder`, when its description is whole and its page has the size
/// the description gives.
bool ReadVersion(const std::string& folder, int number, HistoryVersion& version) {
    // For number 12 this gives ".../12", to which each suffix is added.
    const std::string base = folder + "/" + std::to_string(number);
    CFile info;
    if (!info.Open(base + kInfoSuffix, CFile::modeRead)) {
        return false;
    }
    std::string text;
    try {
        // A description that cannot be read drops this one version rather than failing the whole
        // history.
        text = info.ReadWhole();
    } catch (const CFileException&) {
        return false;
    }
    long long published = 0;
    long long size = 0;
    long long replacements = 0;
    version.number = number;
    version.page.sha256 = RecordField(text, "sha256");
    // Each numeric field must be present and plain digits, and the digest must be 64 characters
    // long. Any miss leaves the version out.
    if (!ReadNumber(RecordField(text, "published"), published) ||
        !ReadNumber(RecordField(text, "size"), size) ||
        !ReadNumber(RecordField(text, "replacements"), replacements) ||
        version.page.sha256.size() != 64) {
        return false;
    }
    version.published = static_cast<std::time_t>(published);
    version.page.size = size;
    // Caps the count at 2^30 so the cast to int cannot overflow: a recorded 5000000000 reads as
    // 1073741824.
    version.replacements = static_cast<int>(std::min<long long>(replacements, 1 << 30));
    version.pagePath = base + kPageSuffix;
    version.destination = RecordField(text, "destination");
    version.destinationName = RecordField(text, "destinationName");
    struct stat status {};
    // The page must still be a regular file of exactly the recorded size. Only the size is checked
    // here, not the digest.
    return ::stat(version.pagePath.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_size == size;
}

// Failed unlinks are ignored, so a number that has only one of its two files is still cleared.
void RemoveVersion(const std::string& folder, int number) {
    const std::string base = folder + "/" + std::to_string(number);
    // The description first: a page without one is no version, whatever stops the removal.
    ::unlink((base + kInfoSuffix).c_str());
    ::unlink((base + kPageSuffix).c_str());
}

/// Creates the folder, owner-only however it was made before.
void PrepareFolder(const std::string& folder) {
    // HistoryFolder returns empty when no state folder can be named.
    if (folder.empty()) {
        throw CFileException("the history folder", "create",
                             "neither XDG_STATE_HOME nor HOME names a folder");
    }
    // errno comes from whichever of the two calls failed.
    if (!MakeFolders(folder, 0700) || ::chmod(folder.c_str(), 0700) != 0) {
        throw CFileException(folder, "create", errno);
    }
}

/// Copies the file at `from` into a new file at `to`, owner-only, in blocks.
void CopyPage(const std::string& from, const std::string& to) {
    CFile source;
    source.Open(from, CFile::modeRead);  // a failed open raises at the first operation
    CFileReplacement copy(to);
    std::string block(256 * 1024, '\0');
    // Read returns 0 at end of file, which ends the loop. The 256 KiB block bounds memory whatever
    // the page's size.
    for (std::size_t got; (got = source.Read(block.data(), block.size())) != 0;) {
        copy.Write(block.data(), got);
    }
    source.Close();
    copy.Commit();
    // The copy is already committed, so a copy whose permissions cannot be narrowed is unlinked.
    // errno is saved first because unlink may change it.
    if (::chmod(to.c_str(), 0600) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        throw CFileException(to, "protect", error);
    }
}

}  // namespace

std::string HistoryFolder(const JobSettings& settings) {
    // An empty state folder gives an empty path, which NumbersIn treats as no history and
    // PrepareFolder refuses.
    const std::string state = TidewellStateFolder();
    return state.empty() ? std::string() : state + "/history/" + PublishStateName(settings);
}

std::vector<HistoryVersion> ReadHistory(const JobSettings& settings) {
    const std::string folder = HistoryFolder(settings);
    // Only described numbers are candidates; a page without a description is never listed.
    std::vector<int> numbers = NumbersIn(folder, kInfoSuffix);
    // Reverse iterators sort descending: {3, 12, 7} becomes {12, 7, 3}.
    std::sort(numbers.rbegin(), numbers.rend());
    std::vector<HistoryVersion> versions;
    for (const int number : numbers) {
        HistoryVersion version;
        // Versions that fail to read are skipped, so the result can have gaps and its front is the
        // newest readable one.
        if (ReadVersion(folder, number, version)) {
            versions.push_back(std::move(version));
        }
    }
    return versions;
}

void AddToHistory(const JobSettings& settings, const std::string& pagePath, const PageDigest& page,
                  int replacements, std::time_t published, int keep) {
    const std::string folder = HistoryFolder(settings);
    const std::vector<HistoryVersion> kept = ReadHistory(settings);
    // With keep 0 this shortcut is skipped, so trimming still removes everything. A matching page
    // at the same destination, or at one not recorded, returns before anything is copied or
    // trimmed.
    if (keep > 0 && !kept.empty() && kept.front().page == page &&
        OtherDestinationProblem(kept.front(), settings).empty()) {
        // The newest version is this very page (published again after a change behind the
        // job's back): it stays the live one, and the history keeps one copy.
        return;
    }
    // Numbers from both suffixes count, so a page whose copy was cut short, or a description left
    // alone, keeps its number. Such leftovers then fall to trimming. For example, pages {1,2,4}
    // and descriptions {1,2,3} merge into {4,3,2,1}, and the new number is 5.
    std::vector<int> numbers = NumbersIn(folder, kPageSuffix);
    const std::vector<int> described = NumbersIn(folder, kInfoSuffix);
    numbers.insert(numbers.end(), described.begin(), described.end());
    std::sort(numbers.rbegin(), numbers.rend());
    // After the descending sort, numbers with both files sit side by side, so unique removes those
    // duplicates.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    if (keep > 0) {
        // The folder is made only when something will be written into it.
        PrepareFolder(folder);
        const int number = numbers.empty() ? 1 : numbers.front() + 1;
        const std::string base = folder + "/" + std::to_string(number);
        // The page is copied before its description. A failure after this leaves at most an
        // undescribed page, which ReadHistory ignores.
        CopyPage(pagePath, base + kPageSuffix);
        // The field names match those ReadVersion reads back.
        const std::string info = "published=" + std::to_string(static_cast<long long>(published)) +
                                 "\nsize=" + std::to_string(page.size) +
                                 "\nreplacements=" + std::to_string(replacements) +
                                 "\nsha256=" + page.sha256 +
                                 "\ndestination=" + DestinationKey(settings) +
                                 "\ndestinationName=" + DestinationName(settings) + "\n";
        try {
            // If the description cannot be written, the page just copied is unlinked before
            // rethrowing, so no orphan remains under the new number.
            ReplaceFileContent(base + kInfoSuffix, info.data(), info.size());
            ::chmod((base + kInfoSuffix).c_str(), 0600);
        } catch (const CFileException&) {
            ::unlink((base + kPageSuffix).c_str());
            throw;
        }
        // The new number goes first so that it counts among the kept ones.
        numbers.insert(numbers.begin(), number);
    }
    // The newest `keep` stay; older ones, and leftovers of copies cut short, go.
    for (std::size_t index = static_cast<std::size_t>(std::max(keep, 0)); index < numbers.size();
         ++index) {
        // Indexes from `keep` on are removed: with keep 3 and {5,4,3,2,1}, versions 2 and 1 go. A
        // negative keep counts as 0 and removes them all.
        RemoveVersion(folder, numbers[index]);
    }
}

std::string OtherDestinationProblem(const HistoryVersion& version, const JobSettings& settings) {
    // A version with no recorded destination may be published anywhere.
    if (version.destination.empty() || version.destination == DestinationKey(settings)) {
        return {};
    }
    return "version " + std::to_string(version.number) + " was published to " +
           version.destinationName + ", not to " + DestinationName(settings) +
           ", where the job publishes now; it is not published there";
}

bool IsLiveVersion(const HistoryVersion& version, const JobSettings& settings) {
    // A version is live only if its destination is compatible and its digest equals what
    // LastPublishedPage reports.
    return OtherDestinationProblem(version, settings).empty() &&
           LastPublishedPage(settings) == version.page;
}

const HistoryVersion* VersionBeforeLive(const std::vector<HistoryVersion>& history) {
    // On an empty history the loop body never runs, so front is never touched and null is
    // returned. For pages A, A, B the third entry is returned.
    for (const HistoryVersion& version : history) {
        if (version.page != history.front().page) {
            return &version;
        }
    }
    return nullptr;
}

std::string DescribeHistoryVersion(const HistoryVersion& version) {
    const auto bytes = static_cast<std::size_t>(version.page.size);
    std::string line = std::to_string(version.number) + "  " + LocalTimestamp(version.published) +
                       "  " + GroupDigits(bytes) + (bytes == 1 ? " byte" : " bytes");
    line += ", " + GroupDigits(static_cast<std::size_t>(version.replacements)) +
            (version.replacements == 1 ? " replacement" : " replacements");
    return line;
}
