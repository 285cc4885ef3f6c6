#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "transfer/untrusted_peer.h"

/// The step of an FTP job that failed; a reason names it in the user's terms.
enum class FtpStep { kLogin, kChangeFolder, kUpload, kSizeCheck, kReplace, kDelete };

/// What is known about one failed request of an FTP, FTPS or SFTP connection.
struct FtpFailureFacts {
    /// "FTP", "FTPS" or "SFTP".
    std::string protocol = "FTP";
    FtpStep step = FtpStep::kLogin;
    /// The transfer library's result code (a CURLcode).
    int code = 0;
    /// The transfer library's own error text; used only when no better reason is known.
    std::string libraryText;
    /// The system's error number of the last connection attempt, or 0.
    long systemError = 0;
    /// The server's last reply with a 4xx or 5xx code during the request, or empty.
    std::string errorReply;
    /// The server's host as the user knows it, and "host:port".
    std::string host;
    std::string hostAndPort;
    /// The folder or remote file name the step works on, as the user named it.
    std::string subject;
    /// The timeouts as the connection applies them.
    std::chrono::milliseconds connectTimeout{0};
    std::chrono::milliseconds stallTimeout{0};
    /// Why the TLS library did not trust the certificate chain; empty when it did.
    std::string chainProblem;
    /// Why the user's pinned keys file was ignored; empty when it was read or is missing.
    std::string pinnedKeysProblem;
    /// The known_hosts file an SFTP host key was checked against.
    std::string knownHostsPath;
    /// Why an SFTP host key could not be checked at all (known_hosts unreadable); empty else.
    std::string hostKeyProblem;
    /// The server whose certificate or host key was refused, when that is why the request failed.
    std::optional<UntrustedPeer> refusedPeer;
};

/// One line that says why the request failed, in the user's terms, followed by the server's
/// last refusal where there is one. Never holds a line break.
std::string DescribeFtpFailure(const FtpFailureFacts& facts);

/// "30 s", "1.5 s": a timeout as a reason names it.
std::string DurationText(std::chrono::milliseconds duration);

/// `text` with every occurrence of a non-empty `password` replaced by "***" (overlapping
/// occurrences become one mask). Applied to what a server or the transfer library says, whole,
/// before it is cut or quoted; never to the program's own text, where a short password would
/// hide words that do not come from it.
std::string HidePassword(std::string text, const std::string& password);

/// `text` with each control character replaced by "?", so that a name typed by the user keeps
/// a reason on one line.
std::string PrintableName(const std::string& text);

/// `text` printable and in double quotes, as reasons and notes name files and folders.
std::string QuotedName(const std::string& text);
