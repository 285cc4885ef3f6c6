/*
 * Keeps, for each remote destination, the SHA-256 and size of the page last published there, so
 * that a run can tell an unchanged page. Each record is a small "sha256=…\nsize=…\n" file in the
 * published folder of the state folder, named by DestinationKey, which is cut from the lock's name
 * so that every job sending to the same server, folder and file shares one record.
 * LastPublishedPage treats a record that is missing or damaged as nothing known.
 */
#include "workflow/published_page.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file.h"
#include "platform/file_exception.h"
#include "platform/file_replacement.h"
#include "platform/user_folders.h"
#include "transfer/ftp_url.h"
#include "transfer/sha256_text.h"
#include "workflow/job_settings.h"
#include "workflow/publish_lock.h"
#include "workflow/split_file_name.h"
#include "workflow/state_record.h"

namespace {

/// "$XDG_STATE_HOME/tidewell/published", or empty without a state folder. One record per
/// destination, whichever job or settings file published there.
std::string PublishedFolder() {
    const std::string state = TidewellStateFolder();
    return state.empty() ? std::string() : state + "/published";
}

// Lower-case only: a digest with capitals or of another length counts as damaged.
bool IsHexDigest(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

PageDigest DigestOfFile(const std::string& path) {
    CFile file;
    file.Open(path, CFile::modeRead);  // a failed open raises at the first operation
    Sha256Stream hash;
    PageDigest digest;
    // One 256 KiB block is reused for every read; size is summed from the bytes read, so it
    // matches what was hashed.
    std::string block(256 * 1024, '\0');
    // The loop ends when Read returns 0, at the end of the file.
    for (std::size_t got; (got = file.Read(block.data(), block.size())) != 0;) {
        hash.Add(block.data(), got);
        digest.size += static_cast<long long>(got);
    }
    file.Close();
    digest.sha256 = hash.FinishHex();
    return digest;
}

std::string DestinationKey(const JobSettings& settings) {
    // The destination the lock names: "host" and "ftp://host:21", "www" and "www/" are one.
    return PublishLockName(settings).substr(0, 16);
}

std::string DestinationName(const JobSettings& settings) {
    const std::optional<FtpServerAddress> address = ParseFtpServer(settings.ftpServer);
    std::string folder = settings.ftpDirectory;
    // Slashes are dropped at both ends, so "/www/" and "www" both give "www/"; an empty or
    // all-slash folder adds nothing, as in "host/page.html".
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    while (!folder.empty() && folder.front() == '/') {
        folder.erase(0, 1);
    }
    // A server that ParseFtpServer cannot read is shown as typed.
    return (address ? CanonicalServer(*address) : settings.ftpServer) + "/" +
           (folder.empty() ? std::string() : folder + "/") + SourceFileName(settings.sourcePath);
}

std::optional<PageDigest> LastPublishedPage(const JobSettings& settings) {
    const std::string folder = PublishedFolder();
    if (folder.empty()) {
        return std::nullopt;
    }
    CFile record;
    if (!record.Open(folder + "/" + DestinationKey(settings), CFile::modeRead)) {
        return std::nullopt;
    }
    try {
        const std::string text = record.ReadWhole();
        PageDigest page;
        page.sha256 = RecordField(text, "sha256");
        const std::string size = RecordField(text, "size");
        char* end = nullptr;
        // An empty size is refused separately, because strtoll of "" gives 0 with end already at
        // the final '\0'; "12x" is refused by *end.
        page.size = std::strtoll(size.c_str(), &end, 10);
        if (!IsHexDigest(page.sha256) || size.empty() || *end != '\0' || page.size < 0) {
            return std::nullopt;  // a damaged record: the page is published again
        }
        return page;
    } catch (const CFileException&) {
        return std::nullopt;
    }
}

void RememberPublishedPage(const JobSettings& settings, const PageDigest& page) {
    const std::string folder = PublishedFolder();
    if (folder.empty()) {
        throw CFileException("the state folder", "create",
                             "neither XDG_STATE_HOME nor HOME names a folder");
    }
    // chmod also narrows a folder that already existed with wider rights.
    if (!MakeFolders(folder, 0700) || ::chmod(folder.c_str(), 0700) != 0) {
        throw CFileException(folder, "create", errno);
    }
    const std::string text = "sha256=" + page.sha256 + "\nsize=" + std::to_string(page.size) + "\n";
    const std::string path = folder + "/" + DestinationKey(settings);
    ReplaceFileContent(path, text.data(), text.size());
    ::chmod(path.c_str(), 0600);
}

void ForgetPublishedPage(const JobSettings& settings) {
    const std::string folder = PublishedFolder();
    if (folder.empty()) {
        return;
    }
    const std::string path = folder + "/" + DestinationKey(settings);
    // A record already gone counts as forgotten; any other error raises, so that no upload starts
    // while an old record could still name the page.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        throw CFileException(path, "remove", errno);
    }
}
