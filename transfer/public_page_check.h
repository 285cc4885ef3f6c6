#pragma once

#include <string>

#include "platform/file_replacement.h"

/// What a page's public address served, set beside the local copy of the page.
struct PublicPageCheck {
    enum class Verdict {
        Identical,    ///< the address served exactly the local page
        Different,    ///< it served other bytes: see servedSize and firstDifference
        Unreachable,  ///< no page came: see httpStatus or reason
        LocalUnread,  ///< the local page could not be read: see reason
    };
    Verdict verdict = Verdict::Unreachable;
    /// Bytes the address served. When the check stopped reading a page that was already known
    /// to differ, the bytes read so far, with `servedAtLeast` set.
    long long servedSize = 0;
    bool servedAtLeast = false;
    /// Bytes of the local page.
    long long localSize = 0;
    /// The offset of the first byte in which the served page and the local one differ
    /// (Different): where one ends, when it is the beginning of the other.
    long long firstDifference = -1;
    /// The HTTP status of the last response; 0 when none came.
    long httpStatus = 0;
    /// Why no page came when no status says it, or why the local page could not be read.
    std::string reason;
    /// The address the page came from after redirects, when it is not the one asked for.
    std::string redirectedTo;
};

/// Fetches `url` (http:// or https://, directly, never through a proxy; TLS verified against the
/// system's trust store or the one SetTransferTrust gives, at most 5 redirects, asking caches
/// for a fresh copy) and compares the bytes as they arrive with the local file at `localPath`,
/// read alongside in small pieces: neither page is ever held whole. With `expected`, the local
/// file must still be that very file. Uses the connect and stall timeouts of GetFtpTimeouts().
/// Only reads: the request is a plain GET. Never throws.
PublicPageCheck CheckPublicPage(const std::string& url, const std::string& localPath,
                                const FileIdentity* expected = nullptr);

/// `url` as reasons show it: a password in it written as "***".
std::string PublicAddressForDisplay(const std::string& url);

/// One line that says why `check` of `url` is not Identical, naming the address (without its
/// password): the served size and the first differing offset, the HTTP status, or the
/// connection's reason. Empty for Identical.
std::string DescribePublicPageProblem(const std::string& url, const PublicPageCheck& check);
