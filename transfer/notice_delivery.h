#pragma once

#include <string>
#include <vector>

/// Short messages about runs sent to people and monitors: web requests to hooks and dead-man
/// addresses, and mail over SMTP. Each goes straight to the server (never through a proxy),
/// with TLS verified against the system's trust store or the one SetTransferTrust gives, and
/// takes at most kNoticeConnectSeconds to connect and kNoticeWholeSeconds in all, so that a
/// server that is down or hangs costs a bounded wait. Each returns "" when the server took the
/// message, else one line that says why not, naming the address without its password. They
/// never throw.

inline constexpr long kNoticeConnectSeconds = 10;
inline constexpr long kNoticeWholeSeconds = 30;

/// A GET of `url` (`body` empty) or a POST of `body` with `contentType`. No redirect is
/// followed; an HTTP status of 400 or more is a failure.
std::string SendWebRequest(const std::string& url, const std::string& body = "",
                           const std::string& contentType = "");

/// What a mail is sent through.
struct MailServer {
    /// "smtp://host[:port]" (STARTTLS when the server offers it) or "smtps://host[:port]".
    std::string url;
    /// smtp:// only: refuse to send when the server offers no STARTTLS.
    bool tlsRequired = false;
    /// The login; empty logs in as nobody.
    std::string user;
    std::string password;
};

/// Sends a plain-text mail from `from` to `to` with `subject` and `body` (UTF-8; line ends
/// become CR LF). Control characters in the subject are written out, so that no text of a run
/// can add a header.
std::string SendMail(const MailServer& server, const std::string& from, const std::string& to,
                     const std::string& subject, const std::string& body);
