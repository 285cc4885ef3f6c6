/*
 * Removes the temporary files that unfinished uploads left in a remote folder, once they are older
 * than a given age. RemoveStaleTemporaryFiles builds a StaleFileSweep over the connection's
 * logged-in handle. Run lists the folder, keeping only names IsTemporaryUploadName accepts, asks
 * the server for each one's modification time, and deletes those past the limit. It writes one
 * note for each removal or failure. List and ModificationTime share the connection's curl handle,
 * so each one sets the options its request needs and afterwards undoes the ones that would change
 * later requests.
 */
#include "transfer/stale_upload_files.h"

#include <curl/curl.h>

#include <ctime>
#include <string_view>
#include <vector>

#include "transfer/ftp_handle.h"
#include "transfer/internet_session.h"
#include "transfer/name_listing.h"

namespace {

// Sits between the page's name and the final hex digits of a temporary name; IsTemporaryUploadName
// requires it exactly there.
constexpr std::string_view kTemporaryMarker = ".tidewell-part-";
// The number of lower-case hex digits that must end a temporary name.
constexpr std::size_t kTemporaryDigits = 16;

// Write callback for the listing requests: hands each chunk to the CNameListing set as WRITEDATA
// and returns the full count, since returning less makes the transfer library abort the request
// with a write error.
size_t CollectListing(char* data, size_t size, size_t count, void* listing) {
    static_cast<CNameListing*>(listing)->Add(data, size * count);
    return size * count;
}

/// What the connection's requests write outside a listing: nothing worth keeping.
size_t DiscardOutput(char*, size_t size, size_t count, void*) {
    // Returns the full count so that output nobody wants never turns into a write error.
    return size * count;
}

/// "2026-12-10 03:00", local time.
std::string DayAndMinute(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    char text[32];
    // The format yields 16 characters, well within the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

/// The clean-up of one remote folder over a logged-in connection.
class StaleFileSweep {
public:
    // `notes` may be null, and Note then drops every message; `handle` is held by reference and
    // must outlive the sweep.
    StaleFileSweep(FtpHandle& handle, std::string directoryUrlPath, std::string directoryName,
                   std::vector<std::string>* notes)
        : handle_(handle),
          directory_(std::move(directoryUrlPath)),
          directoryName_(std::move(directoryName)),
          notes_(notes) {}

    void Run(std::chrono::seconds olderThan) {
        std::vector<std::string> names;
        // A folder that cannot be listed has already been noted by ListFolder, and nothing is
        // deleted.
        if (!ListFolder(names)) {
            return;
        }
        const std::time_t now = std::time(nullptr);
        for (const std::string& name : names) {
            const std::time_t modified = ModificationTime(name);
            // A file whose time the server does not give (-1) is kept rather than guessed at. Ages
            // compare in whole seconds: with a limit of 86400 s, a file changed 86400 s ago stays
            // and one changed 86401 s ago is removed.
            if (modified < 0 || now - modified <= olderThan.count()) {
                continue;
            }
            // The delete runs as a command against the folder's URL path, with the file named
            // through the folder as the user gave it.
            const CURLcode code =
                handle_.RunCommands(directory_, {handle_.DeleteCommand(directoryName_, name)});
            if (code == CURLE_OK) {
                Note("Removed " + QuotedName(name) + ", a temporary file of an upload that ended " +
                     "unfinished (last changed " + DayAndMinute(modified) + ")");
            } else {
                Note("The old temporary file " + QuotedName(name) +
                     " could not be removed: " + handle_.Reason(FtpStep::kDelete, code, name));
            }
        }
    }

private:
    /// Lists the names in the folder, hidden ones included. FTP servers that hide dot files
    /// (vsftpd) show them for "NLST -a"; servers that take "-a" for a file name refuse it and
    /// show every name for a plain NLST.
    bool ListFolder(std::vector<std::string>& names) {
        // Only the temporary files' names are kept, however long the listing.
        const auto keep = [](const std::string& name) { return IsTemporaryUploadName(name); };
        CNameListing listing(keep);
        CURLcode code = CURLE_OK;
        // On FTP-family schemes "NLST -a" goes first; an error or an empty reply falls back to a
        // plain NLST into a fresh listing, so nothing collected by the failed attempt survives.
        if (IsFtpFamily(handle_.address.scheme)) {
            code = List(listing, "NLST -a");
            if (code != CURLE_OK || listing.Bytes() == 0) {
                listing = CNameListing(keep);
                code = List(listing, "NLST");
            }
        } else {
            // Other schemes use the library's own name listing, with no custom command.
            code = List(listing, nullptr);
        }
        if (code != CURLE_OK) {
            Note("The remote folder could not be listed to remove old temporary files: " +
                 handle_.Reason(FtpStep::kChangeFolder, code, directoryName_));
            return false;
        }
        names = listing.Finish();
        return true;
    }

    CURLcode List(CNameListing& listing, const char* command) {
        CURL* curl = handle_.curl;
        handle_.SetUrlPath(directory_);
        // An earlier request on the shared handle, such as ModificationTime's, may have left
        // NOBODY or UPLOAD set, and a listing needs a body that is downloaded.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectListing);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
        const CURLcode code = handle_.Perform();
        // Undone after every listing, so that later transfers on the handle neither send the NLST
        // nor feed a listing that no longer exists.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 0L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardOutput);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
        return code;
    }

    /// The time the server gives for `name` (MDTM on FTP); -1 when it gives none.
    std::time_t ModificationTime(const std::string& name) {
        CURL* curl = handle_.curl;
        // The name is URL-encoded as one segment, so characters in it cannot change the path that
        // is asked about.
        handle_.SetUrlPath(directory_ + EncodeUrlSegment(name));
        // NOBODY with FILETIME asks only for the file's time; no content is downloaded.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(curl, CURLOPT_FILETIME, 1L);
        const CURLcode code = handle_.Perform();
        curl_easy_setopt(curl, CURLOPT_FILETIME, 0L);
        // Stays -1 when the request fails or the time cannot be read, which makes Run keep the
        // file.
        curl_off_t modified = -1;
        if (code != CURLE_OK ||
            curl_easy_getinfo(curl, CURLINFO_FILETIME_T, &modified) != CURLE_OK) {
            return -1;
        }
        return static_cast<std::time_t>(modified);
    }

    void Note(const std::string& text) {
        if (notes_ != nullptr) {
            notes_->push_back(text);
        }
    }

    FtpHandle& handle_;
    // The folder's URL path, used both for listing and as the prefix of each file's URL.
    const std::string directory_;
    /// The folder as the user named it: SFTP commands name whole paths.
    const std::string directoryName_;
    std::vector<std::string>* notes_;
};

// Only lower case counts, so a name ending in upper-case hex is not taken for a temporary file.
bool IsLowerHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

bool IsTemporaryUploadName(const std::string& name) {
    // "." + at least one byte of the page's name + the marker + the digits.
    if (name.size() < 2 + kTemporaryMarker.size() + kTemporaryDigits || name.front() != '.' ||
        name.find('/') != std::string::npos || HoldsControlCharacter(name)) {
        return false;
    }
    // The length check above keeps these subtractions from wrapping. For the shortest accepted
    // name of 33 bytes (2 + 15 + 16), the digits start at 17 and the marker at 2, right after "."
    // and a one-byte page name.
    const std::size_t digits = name.size() - kTemporaryDigits;
    const std::size_t marker = digits - kTemporaryMarker.size();
    if (std::string_view(name).substr(marker, kTemporaryMarker.size()) != kTemporaryMarker) {
        return false;
    }
    for (std::size_t i = digits; i < name.size(); ++i) {
        if (!IsLowerHexDigit(name[i])) {
            return false;
        }
    }
    return true;
}

void CFtpConnection::RemoveStaleTemporaryFiles(std::chrono::seconds olderThan,
                                               std::vector<std::string>* notes) {
    // Without a handle there is no logged-in connection to sweep, and nothing happens.
    if (!handle_) {
        return;
    }
    StaleFileSweep(*handle_, directoryPath_, directory_, notes).Run(olderThan);
    // The sweep reports its failures only through notes; the connection's last error is cleared so
    // that they do not remain as its error.
    lastError_.clear();
}
