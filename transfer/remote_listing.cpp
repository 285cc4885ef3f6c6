/*
 * Lists one remote folder over an FTP handle and turns each line of the long listing into a
 * RemoteEntry. ListFolder runs the transfer through RunListing, whose write callback feeds a
 * ListingReader. The reader splits the bytes into lines, passes each one to ParseListingLine,
 * which tries the DOS form before the Unix form, and stops the transfer once the limits are
 * passed. Those limits are one process-wide value behind a mutex, read once per listing, so a
 * change takes effect at the next ListFolder call. When an active-mode listing fails at its data
 * connection, the handle is switched to passive for good and the listing runs again with a fresh
 * reader.
 */
#include "transfer/remote_listing.h"

#include <curl/curl.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "transfer/ftp_handle.h"
#include "transfer/internet_session.h"

namespace {

// Guards currentLimits, which SetListingLimits and GetListingLimits may reach from different
// threads.
std::mutex limitsMutex;
ListingLimits currentLimits;

/// One word of a line and where it starts.
struct Word {
    std::string_view text;
    std::size_t start = 0;
};

// Splits on spaces only, skipping runs of them, so tabs stay inside words. Each word keeps its
// offset so that a name can later be cut from the line itself, inner spaces intact: "a  b" gives
// {"a", 0} and {"b", 3}.
std::vector<Word> Words(std::string_view line) {
    std::vector<Word> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') {
            ++at;
        }
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ') {
            ++at;
        }
        if (at > start) {
            words.push_back({line.substr(start, at - start), start});
        }
    }
    return words;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool IsMonth(std::string_view word) {
    static constexpr std::array<std::string_view, 12> kMonths = {
        "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    if (word.size() != 3) {
        return false;
    }
    std::string lower;
    for (const char c : word) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const std::string_view month : kMonths) {
        if (lower == month) {
            return true;
        }
    }
    return false;
}

/// "03:00" or "2025": the last word of a Unix listing's date.
bool IsTimeOrYear(std::string_view word) {
    if (word.size() == 5 && word[2] == ':') {
        return AllDigits(word.substr(0, 2)) && AllDigits(word.substr(3));
    }
    return word.size() == 4 && AllDigits(word);
}

// At most 18 digits is at most 999999999999999999, below the long long maximum of about 9.2e18, so
// strtoll cannot overflow; 19 digits give -1 even where the value would fit.
long long SizeOf(std::string_view digits) {
    // Digits only, so the value is whole; a size beyond long long is no size.
    if (digits.size() > 18) {
        return -1;
    }
    return std::strtoll(std::string(digits).c_str(), nullptr, 10);
}

/// The rest of `line` after the word `last`, past the one space that ends it.
std::string_view NameAfter(std::string_view line, const Word& last) {
    const std::size_t end = last.start + last.text.size();
    // When nothing follows that space the name is empty, and ParseListingLine then refuses the
    // line.
    return end + 1 < line.size() ? line.substr(end + 1) : std::string_view();
}

std::optional<RemoteEntry> UnixEntry(std::string_view line, const std::vector<Word>& words) {
    const std::string_view mode = words[0].text;
    // The type letter and the nine permission letters.
    if (mode.size() < 10) {
        return std::nullopt;
    }
    RemoteEntry entry;
    switch (mode[0]) {
        case '-':
            entry.kind = RemoteEntry::Kind::File;
            break;
        case 'd':
            entry.kind = RemoteEntry::Kind::Folder;
            break;
        case 'l':
            entry.kind = RemoteEntry::Kind::Link;
            break;
        default:
            entry.kind = RemoteEntry::Kind::Other;
            break;
    }
    // The size, the month, the day and the time or year stand together; owner and group
    // before them may be missing or numeric.
    for (std::size_t month = 2; month + 2 < words.size(); ++month) {
        if (!IsMonth(words[month].text) || !AllDigits(words[month - 1].text) ||
            !AllDigits(words[month + 1].text) || words[month + 1].text.size() > 2 ||
            !IsTimeOrYear(words[month + 2].text)) {
            continue;
        }
        std::string_view name = NameAfter(line, words[month + 2]);
        if (entry.kind == RemoteEntry::Kind::Link) {
            // With no " -> " find gives npos and the whole name stays; a name holding " -> "
            // itself is cut at its first one.
            name = name.substr(0, name.find(" -> "));
        }
        entry.name = std::string(name);
        entry.size = SizeOf(words[month - 1].text);
        return entry;
    }
    return std::nullopt;
}

/// "12-13-26" and "03:00AM".
bool IsDosDate(std::string_view word) {
    // Only the length, a leading digit and the separator at index 2 are checked.
    return word.size() >= 8 && std::isdigit(static_cast<unsigned char>(word[0])) &&
           (word[2] == '-' || word[2] == '/');
}

bool IsDosTime(std::string_view word) {
    // The AM or PM suffix must be upper case.
    return word.size() >= 6 && word[2] == ':' &&
           (word.substr(word.size() - 2) == "AM" || word.substr(word.size() - 2) == "PM");
}

std::optional<RemoteEntry> DosEntry(std::string_view line, const std::vector<Word>& words) {
    // Date, time, size or <DIR>, and at least one word of name.
    if (words.size() < 4 || !IsDosDate(words[0].text) || !IsDosTime(words[1].text)) {
        return std::nullopt;
    }
    RemoteEntry entry;
    if (words[2].text == "<DIR>") {
        entry.kind = RemoteEntry::Kind::Folder;
    } else if (AllDigits(words[2].text)) {
        entry.kind = RemoteEntry::Kind::File;
        entry.size = SizeOf(words[2].text);
    } else {
        return std::nullopt;
    }
    // The name starts at the fourth word: the columns before it are padded.
    entry.name = std::string(line.substr(words[3].start));
    return entry;
}

/// Collects the entries of a listing as it arrives, line by line, up to `limits`: past them the
/// transfer is stopped and the listing is over its limits.
class ListingReader {
public:
    // A line longer than this is not kept: tooLong_ marks it and EndLine drops it.
    static constexpr std::size_t kLongestLine = 8192;

    explicit ListingReader(ListingLimits limits) : limits_(limits) {}

    // `data` holds size * count bytes with no terminating zero; libcurl calls this once per piece
    // that arrives.
    static size_t Collect(char* data, size_t size, size_t count, void* reader) {
        auto* self = static_cast<ListingReader*>(reader);
        self->Add(std::string_view(data, size * count));
        // Fewer bytes taken than given stops the transfer.
        return self->OverLimits() ? 0 : size * count;
    }

    /// Why the listing was not read whole; empty while it is within its limits.
    std::string OverLimitsReason() const {
        // The entry limit is reported before the byte limit when both are passed.
        if (entries_.size() > limits_.entries) {
            return "it holds more than " + std::to_string(limits_.entries) + " entries";
        }
        if (bytes_ > limits_.bytes) {
            return "it is longer than " + std::to_string(limits_.bytes) + " bytes";
        }
        return {};
    }

    // Both limits are exceeded only strictly: exactly limits_.entries entries are still allowed.
    bool OverLimits() const { return entries_.size() > limits_.entries || bytes_ > limits_.bytes; }

    void Add(std::string_view data) {
        // The whole chunk counts before any of it is parsed, so a chunk that crosses the byte
        // limit stops at its first character and none of its lines become entries.
        bytes_ += data.size();
        for (const char c : data) {
            if (OverLimits()) {
                return;
            }
            if (c == '\n') {
                EndLine();
            } else if (line_.size() < kLongestLine) {
                line_ += c;
            } else {
                tooLong_ = true;
            }
        }
    }

    std::vector<RemoteEntry> Finish() {
        // A last line with no newline after it is still parsed.
        if (!line_.empty()) {
            EndLine();
        }
        return std::move(entries_);
    }

private:
    void EndLine() {
        // Lines ending in CRLF lose the CR here, so it never ends up in a name.
        if (!line_.empty() && line_.back() == '\r') {
            line_.pop_back();
        }
        // A line cut short would give a wrong name: it is no entry.
        if (!tooLong_) {
            if (std::optional<RemoteEntry> entry = ParseListingLine(line_)) {
                entries_.push_back(std::move(*entry));
            }
        }
        line_.clear();
        tooLong_ = false;
    }

    ListingLimits limits_;
    std::size_t bytes_ = 0;
    std::string line_;
    bool tooLong_ = false;
    std::vector<RemoteEntry> entries_;
};

// Installed after each listing: the reader lives only for one ListFolder call, so later transfers
// on the handle must not write into it.
size_t DiscardOutput(char*, size_t size, size_t count, void*) {
    return size * count;
}

/// Whether a listing failed because the active-mode data connection could not be set up.
bool ActiveModeFailed(CURLcode code, int lastReplyCode) {
    // 425 is FTP's reply for a data connection that cannot be opened.
    return code == CURLE_FTP_PORT_FAILED || code == CURLE_FTP_ACCEPT_FAILED ||
           code == CURLE_FTP_ACCEPT_TIMEOUT || (code != CURLE_OK && lastReplyCode == 425);
}

CURLcode RunListing(FtpHandle& handle, const std::string& directoryUrlPath, ListingReader& reader) {
    CURL* curl = handle.curl;
    handle.SetUrlPath(directoryUrlPath);
    // Clears what an earlier request on the same handle may have set, so this one downloads the
    // listing's body.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ListingReader::Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reader);
    const CURLcode code = handle.Perform();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardOutput);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    return code;
}

}  // namespace

// Returning the previous limits lets a caller put them back afterwards.
ListingLimits SetListingLimits(ListingLimits limits) {
    std::lock_guard<std::mutex> lock(limitsMutex);
    const ListingLimits previous = currentLimits;
    currentLimits = limits;
    return previous;
}

ListingLimits GetListingLimits() {
    std::lock_guard<std::mutex> lock(limitsMutex);
    return currentLimits;
}

std::optional<RemoteEntry> ParseListingLine(std::string_view line) {
    const std::vector<Word> words = Words(line);
    if (words.empty()) {
        return std::nullopt;
    }
    std::optional<RemoteEntry> entry = DosEntry(line, words);
    // The Unix form needs at least mode, size, month, day and time after one more word, so fewer
    // than six words cannot match it.
    if (!entry && words.size() >= 6) {
        entry = UnixEntry(line, words);
    }
    // Every returned name is thus a single path component: not empty, not "." or "..", with no '/'
    // and none that HoldsControlCharacter flags.
    if (!entry || entry->name.empty() || entry->name == "." || entry->name == ".." ||
        entry->name.find('/') != std::string::npos || HoldsControlCharacter(entry->name)) {
        return std::nullopt;
    }
    return entry;
}

bool CFtpConnection::ListFolder(std::vector<RemoteEntry>& entries,
                                std::vector<std::string>* notes) {
    lastError_.clear();
    if (!handle_) {
        return Fail("The connection is closed");
    }
    // Read once, so a retry in passive mode works under the same limits as the first attempt.
    const ListingLimits limits = GetListingLimits();
    ListingReader reader(limits);
    CURLcode code = RunListing(*handle_, directoryPath_, reader);
    // The retry happens only for an FTP-family address in active mode whose failure was setting up
    // the data connection; any other failure falls through to the checks below.
    if (code != CURLE_OK && !handle_->passive && IsFtpFamily(handle_->address.scheme) &&
        ActiveModeFailed(code, handle_->replies.LastCode())) {
        // As for an upload: the client opens the data connection from now on.
        const std::string activeReason = handle_->Reason(FtpStep::kChangeFolder, code, directory_);
        handle_->passive = true;
        // A null FTPPORT makes libcurl use passive mode.
        curl_easy_setopt(handle_->curl, CURLOPT_FTPPORT, nullptr);
        // A fresh reader, so bytes and entries of the failed attempt are not counted again.
        reader = ListingReader(limits);
        code = RunListing(*handle_, directoryPath_, reader);
        if (notes != nullptr) {
            notes->push_back("Active mode failed (" + activeReason +
                             "); the listing was repeated in passive mode");
        }
    }
    // Checked before the code: a refused write makes libcurl report a write error, and the limit
    // is the real reason.
    if (const std::string over = reader.OverLimitsReason(); !over.empty()) {
        return Fail("The remote folder " + QuotedName(directory_) + " was not read whole: " + over);
    }
    if (code != CURLE_OK) {
        return Fail("The remote folder " + QuotedName(directory_) + " cannot be listed: " +
                    handle_->Reason(FtpStep::kChangeFolder, code, directory_));
    }
    // Only reached on success, so on failure the caller's vector stays as it was.
    entries = reader.Finish();
    return true;
}
