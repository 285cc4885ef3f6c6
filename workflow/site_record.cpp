/*
 * Keeps, for each job and destination, a text record in the state folder of the site pages the job
 * published. It holds one "page=<path>" line per page. WriteSiteRecord writes the set in its
 * sorted order and replaces the file; ReadSiteRecord parses it back. Both rely on IsSafeSitePath,
 * which ReadSiteRecord uses to drop any line naming a path outside the site.
 */
#include "workflow/site_record.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/file.h"
#include "platform/file_exception.h"
#include "platform/file_replacement.h"
#include "platform/user_folders.h"
#include "transfer/ftp_url.h"
#include "workflow/publish_options.h"
#include "workflow/published_page.h"

namespace {

constexpr const char* kPageField = "page=";

}  // namespace

bool IsSafeSitePath(const std::string& path) {
    // Empty, absolute or control-character paths fail before the parts are checked.
    if (path.empty() || path.front() == '/' || HoldsControlCharacter(path)) {
        return false;
    }
    std::size_t start = 0;
    // The `<=` bound also checks the part after the last "/". A trailing "/" or a "//" gives an
    // empty part and fails, and "news/../x" fails on its ".." part.
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = slash + 1;
    }
    return true;
}

std::string SiteRecordPath(const JobSettings& settings) {
    const std::string state = TidewellStateFolder();
    // An empty state folder gives an empty path: reading it then yields no pages, and writing it
    // raises.
    return state.empty()
               ? std::string()
               : state + "/sites/" + PublishStateName(settings) + "." + DestinationKey(settings);
}

std::set<std::string> ReadSiteRecord(const JobSettings& settings) {
    std::set<std::string> pages;
    const std::string path = SiteRecordPath(settings);
    CFile record;
    // No path, or a record that cannot be opened, means nothing is recorded.
    if (path.empty() || !record.Open(path, CFile::modeRead | CFile::modeNoFollow)) {
        return pages;
    }
    try {
        const std::string text = record.ReadWhole();
        std::size_t start = 0;
        while (start < text.size()) {
            // The last line is read even without a closing newline, because `end` is clamped to
            // the text's size.
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            // Lines not starting with "page=" are ignored.
            if (line.rfind(kPageField, 0) == 0) {
                std::string page = line.substr(std::string(kPageField).size());
                if (IsSafeSitePath(page)) {
                    pages.insert(std::move(page));
                }
            }
        }
    } catch (const CFileException&) {
        // An unreadable record names nothing: nothing is removed by it.
        pages.clear();
    }
    return pages;
}

void WriteSiteRecord(const JobSettings& settings, const std::set<std::string>& pages) {
    const std::string path = SiteRecordPath(settings);
    if (path.empty()) {
        throw CFileException("the state folder", "create",
                             "neither XDG_STATE_HOME nor HOME names a folder");
    }
    const std::string folder = path.substr(0, path.rfind('/'));
    // The chmod sets 0700 on the folder whatever mode it had before, including when it already
    // existed.
    if (!MakeFolders(folder, 0700) || ::chmod(folder.c_str(), 0700) != 0) {
        throw CFileException(folder, "create", errno);
    }
    std::string text;
    for (const std::string& page : pages) {
        text += kPageField + page + "\n";
    }
    ReplaceFileContent(path, text.data(), text.size());
    ::chmod(path.c_str(), 0600);
}
