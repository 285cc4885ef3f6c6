#include "transfer/public_page_check.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "transfer/curl_owners.h"
#include "transfer/ftp_failure_reason.h"
#include "transfer/ftp_store.h"
#include "transfer/internet_session.h"
#include "transfer/verified_tls.h"

namespace {

/// How many redirects the check follows, as a browser would a few.
constexpr long kMaxRedirects = 5;
/// A fetch this long has no progress worth waiting for, whatever its speed.
constexpr long kWholeFetchSeconds = 15 * 60;
/// Once a page is known to differ and its length is not announced, this many bytes past the
/// local page's size are counted before the check stops reading: a page that never ends must
/// not keep the run.
constexpr long long kCountBeyondLocal = 16LL * 1024 * 1024;
/// The local page is read in pieces of this size beside the served bytes.
constexpr std::size_t kLocalPiece = 64 * 1024;

/// The served bytes set beside the local page as they arrive.
struct Comparison {
    CURL* curl = nullptr;
    std::FILE* local = nullptr;
    long long localSize = 0;
    long long served = 0;
    long long firstDifference = -1;
    /// Set when the comparison ended the transfer on purpose.
    bool stopped = false;
    bool localReadFailed = false;
    /// The system's reason when the local page could not be read.
    int localError = 0;
    std::vector<char> piece = std::vector<char>(kLocalPiece);

    /// Compares `size` served bytes with the local bytes at the same offset; false when the
    /// local page could not be read.
    bool Compare(const char* data, std::size_t size) {
        std::size_t offset = 0;
        while (offset < size && firstDifference < 0) {
            const std::size_t wanted = std::min(size - offset, piece.size());
            const std::size_t got = std::fread(piece.data(), 1, wanted, local);
            if (got < wanted && std::ferror(local)) {
                localError = errno;
                return false;
            }
            const auto mismatch = std::mismatch(piece.begin(), piece.begin() + got, data + offset);
            if (mismatch.first != piece.begin() + got) {
                firstDifference =
                    served + static_cast<long long>(offset) + (mismatch.first - piece.begin());
            } else if (got < wanted) {
                // The local page ends here; the served one goes on.
                firstDifference = served + static_cast<long long>(offset + got);
            }
            offset += got;
        }
        served += static_cast<long long>(size);
        return true;
    }

    /// Whether the rest of a page known to differ needs no reading: its length is announced,
    /// or enough of it was counted.
    bool EnoughRead() const {
        if (firstDifference < 0) {
            return false;
        }
        curl_off_t announced = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        return announced >= 0 || served > localSize + kCountBeyondLocal;
    }
};

size_t CompareServedBytes(char* data, size_t size, size_t count, void* context) {
    Comparison& comparison = *static_cast<Comparison*>(context);
    if (!comparison.Compare(data, size * count)) {
        comparison.localReadFailed = true;
        return 0;
    }
    if (comparison.EnoughRead()) {
        comparison.stopped = true;
        return 0;
    }
    return size * count;
}

/// Where the password of `url` starts and how long it is ("https://user:PASSWORD@host/");
/// npos when it has none.
std::pair<std::size_t, std::size_t> PasswordSpan(const std::string& url) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) {
        return {std::string::npos, 0};
    }
    const std::size_t authority = schemeEnd + 3;
    const std::size_t authorityEnd = std::min(url.find_first_of("/?#", authority), url.size());
    const std::size_t at = url.rfind('@', authorityEnd);
    if (at == std::string::npos || at < authority) {
        return {std::string::npos, 0};
    }
    const std::size_t colon = url.find(':', authority);
    if (colon == std::string::npos || colon > at) {
        return {std::string::npos, 0};
    }
    return {colon + 1, at - colon - 1};
}

std::string UrlPassword(const std::string& url) {
    const auto [start, length] = PasswordSpan(url);
    return start == std::string::npos ? std::string() : url.substr(start, length);
}

}  // namespace

std::string PublicAddressForDisplay(const std::string& url) {
    std::string shown = url;
    const auto [start, length] = PasswordSpan(url);
    if (start != std::string::npos && length > 0) {
        shown.replace(start, length, "***");
    }
    return shown;
}

PublicPageCheck CheckPublicPage(const std::string& url, const std::string& localPath,
                                const FileIdentity* expected) {
    PublicPageCheck check;
    std::string reason;
    UploadSource local = OpenUploadSource(localPath, reason, expected);
    if (!local.file) {
        check.verdict = PublicPageCheck::Verdict::LocalUnread;
        check.reason = reason;
        return check;
    }
    check.localSize = local.size;
    if (!AfxSocketInit()) {
        check.reason = "the internet session cannot be opened";
        return check;
    }
    const CurlEasyHandle curl(curl_easy_init());
    CurlStringList headers(curl_slist_append(nullptr, "Cache-Control: no-cache"));
    if (!curl || !headers) {
        check.reason = "the internet session cannot be opened";
        return check;
    }
    // Old caches know only the HTTP/1.0 way of asking for a fresh copy.
    if (curl_slist* both = curl_slist_append(headers.get(), "Pragma: no-cache")) {
        headers.release();
        headers.reset(both);
    }
    Comparison comparison;
    comparison.curl = curl.get();
    comparison.local = local.file.get();
    comparison.localSize = local.size;
    char error[CURL_ERROR_SIZE] = {};
    const FtpTimeouts timeouts = GetFtpTimeouts();
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Tidewell");
    // Straight to the site, as the uploads go: a proxy of this machine's own, and its cache,
    // are not what the public sees.
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    // An error status is a page that is not there; its body is not the page.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, CompareServedBytes);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &comparison);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(timeouts.connect.count()));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, WholeSeconds(timeouts.stall));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, kWholeFetchSeconds);
    RequireVerifiedTls(handle);

    const CURLcode code = curl_easy_perform(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &check.httpStatus);
    const char* effective = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
        effective != nullptr && url != effective) {
        check.redirectedTo = effective;
    }
    if (comparison.localReadFailed) {
        check.verdict = PublicPageCheck::Verdict::LocalUnread;
        check.reason = "Cannot read the local file " + QuotedName(localPath) + ": " +
                       std::strerror(comparison.localError);
        return check;
    }
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && comparison.stopped)) {
        check.verdict = PublicPageCheck::Verdict::Unreachable;
        if (code != CURLE_HTTP_RETURNED_ERROR) {
            check.reason =
                HidePassword(error[0] != '\0' ? error : curl_easy_strerror(code), UrlPassword(url));
        }
        return check;
    }
    if (comparison.firstDifference < 0 && comparison.served < local.size) {
        // The served page is the beginning of the local one.
        comparison.firstDifference = comparison.served;
    }
    check.servedSize = comparison.served;
    if (comparison.stopped) {
        curl_off_t announced = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        check.servedSize = std::max<long long>(announced, comparison.served);
        check.servedAtLeast = announced < 0;
    }
    check.firstDifference = comparison.firstDifference;
    check.verdict = check.firstDifference < 0 ? PublicPageCheck::Verdict::Identical
                                              : PublicPageCheck::Verdict::Different;
    return check;
}

std::string DescribePublicPageProblem(const std::string& url, const PublicPageCheck& check) {
    const std::string address =
        "The public address " + QuotedName(PublicAddressForDisplay(url)) +
        (check.redirectedTo.empty()
             ? std::string()
             : " (redirected to " + QuotedName(PublicAddressForDisplay(check.redirectedTo)) + ")");
    switch (check.verdict) {
        case PublicPageCheck::Verdict::Identical:
            return {};
        case PublicPageCheck::Verdict::Different:
            return address + " serves another page than the one uploaded: " +
                   (check.servedAtLeast ? "more than " : "") + std::to_string(check.servedSize) +
                   " bytes against the uploaded " + std::to_string(check.localSize) +
                   ", the first difference at byte offset " + std::to_string(check.firstDifference);
        case PublicPageCheck::Verdict::Unreachable:
            if (check.reason.empty()) {
                return address + " answered HTTP status " + std::to_string(check.httpStatus);
            }
            return address + " cannot be reached: " + PrintableName(check.reason);
        case PublicPageCheck::Verdict::LocalUnread:
            return "The uploaded page cannot be compared with " +
                   QuotedName(PublicAddressForDisplay(url)) + ": " + check.reason;
    }
    return {};
}
