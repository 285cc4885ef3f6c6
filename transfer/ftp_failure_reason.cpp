/*
 * Turns the facts gathered about a failed transfer step into one sentence for the user, and
 * supplies helpers for durations, password masking and printable quoting. DescribeFtpFailure
 * decides in a fixed order: a refused server identity first, then an SSH host key that could not
 * be checked, then the libcurl code, and last the server's error reply or a general protocol
 * error. Activity, TimeoutReason, RefusalReason and RefusedPeerReason each phrase one kind of
 * failure from the same FtpFailureFacts. Subject names and library texts go through PrintableName,
 * so control bytes in them never reach the message.
 */
#include "transfer/ftp_failure_reason.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "transfer/pinned_keys.h"

namespace {

// rfind from position 0 can only match at the very start, so this tests for a prefix without
// searching the rest of the text.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

/// What the connection was doing, as the end of "... was closed during ...".
std::string Activity(const FtpFailureFacts& facts) {
    // The switch names each FtpStep; the return after it only serves a value outside the enum.
    switch (facts.step) {
        case FtpStep::kLogin:
            return "the login";
        case FtpStep::kChangeFolder:
            return "the change to folder " + QuotedName(facts.subject);
        case FtpStep::kUpload:
            return "the upload";
        case FtpStep::kSizeCheck:
            return "the size check of the upload";
        case FtpStep::kReplace:
            return "the replacement of " + QuotedName(facts.subject);
        case FtpStep::kDelete:
            return "the removal of " + QuotedName(facts.subject);
    }
    return "the transfer";
}

/// The reason for a timeout: the library's text tells which of the two timeouts expired.
std::string TimeoutReason(const FtpFailureFacts& facts) {
    // "Connection timed out after ...", "Connection time-out", "Resolving timed out after ...".
    if (StartsWith(facts.libraryText, "Connection time") ||
        StartsWith(facts.libraryText, "Resolving timed out") ||
        StartsWith(facts.libraryText, "Failed to connect")) {
        // Only during the login can the control connection itself be what timed out; at any later
        // step the control connection was already open.
        if (facts.step != FtpStep::kLogin) {
            // The control connection stands: it was a data connection that did not open.
            return "The data connection to " + facts.host + " could not be opened within " +
                   DurationText(facts.connectTimeout);
        }
        return "Connection to " + facts.hostAndPort + " timed out after " +
               DurationText(facts.connectTimeout);
    }
    // This text means the transfer stalled rather than failed to connect, so the stall timeout is
    // the one reported, not the connect timeout.
    if (StartsWith(facts.libraryText, "Operation too slow")) {
        return "No progress during " + Activity(facts) + " with " + facts.hostAndPort + " for " +
               DurationText(facts.stallTimeout);
    }
    // Any other timeout text is taken as the server going silent, again measured against the stall
    // timeout.
    return "The server " + facts.hostAndPort + " did not answer within " +
           DurationText(facts.stallTimeout) + " during " + Activity(facts);
}

/// The reason for a step that the server refused with `reply` (": 550 ..."), by step.
std::string RefusalReason(const FtpFailureFacts& facts, const std::string& reply) {
    // `reply` is either empty or starts with ": ", so each sentence simply ends with the server's
    // words when there were any.
    switch (facts.step) {
        case FtpStep::kLogin:
            return "Login to " + facts.host + " failed" + reply;
        case FtpStep::kChangeFolder:
            return "Folder " + QuotedName(facts.subject) + " not found on the server" + reply;
        case FtpStep::kUpload:
            return "Upload of " + QuotedName(facts.subject) + " failed" + reply;
        case FtpStep::kSizeCheck:
            return "The size of the uploaded " + QuotedName(facts.subject) +
                   " cannot be read on the server" + reply;
        case FtpStep::kReplace:
            return "The server refused to replace " + QuotedName(facts.subject) +
                   " with the uploaded copy" + reply;
        case FtpStep::kDelete:
            return "The server refused to delete " + QuotedName(facts.subject) + reply;
    }
    return "The server refused the request" + reply;
}

/// The reason for a server whose identity was refused: always with the fingerprint of what it
/// showed, so that the user can compare it with what the server's owner publishes.
std::string RefusedPeerReason(const FtpFailureFacts& facts, const UntrustedPeer& peer) {
    // For an SSH host key the cases are tried in order: revoked, then changed, then not known at
    // all.
    if (peer.kind == UntrustedPeer::Kind::kSshHostKey) {
        // Names the known-hosts entry that matched when there is one, else the whole known-hosts
        // file.
        const std::string entry =
            peer.knownHostsEntry.empty() ? facts.knownHostsPath : peer.knownHostsEntry;
        if (peer.revoked) {
            return "The SSH host key of " + peer.hostAndPort + " is revoked: the server shows " +
                   peer.keyType + " " + peer.fingerprint + ", which " + entry +
                   " lists as revoked; the connection was refused";
        }
        if (peer.changed) {
            const std::string known =
                peer.knownKeyType.empty() ? "another key" : "another " + peer.knownKeyType + " key";
            return "The SSH host key of " + peer.hostAndPort +
                   " has changed: the server now shows " + peer.keyType + " " + peer.fingerprint +
                   ", but " + entry + " holds " + known +
                   " for it; the connection was refused (the server may be an impostor)";
        }
        return "The SSH host key of " + peer.hostAndPort + " is not known: the server shows " +
               peer.keyType + " " + peer.fingerprint + ", which " + facts.knownHostsPath +
               " does not hold";
    }
    // A certificate that passed the trust store before is reported as changed even when `changed`
    // is also set, because this check comes first.
    if (peer.verifiedBefore) {
        const std::string problem =
            !facts.chainProblem.empty() ? facts.chainProblem : PrintableName(facts.libraryText);
        return "The certificate of " + peer.hostAndPort +
               " has changed: it passed the trust store's check before and now fails it (" +
               problem + "); the SHA-256 of its public key is now " + peer.fingerprint +
               "; the connection was refused (the server may be an impostor)";
    }
    if (peer.changed) {
        return "The certificate of " + peer.hostAndPort +
               " has changed: the SHA-256 of its public key is now " + peer.fingerprint +
               ", not the pinned key; the connection was refused (the server may be an impostor)";
    }
    // An untrusted certificate that was never seen before: the message gives the exact line to add
    // to the pinned-keys file.
    const std::string problem =
        !facts.chainProblem.empty() ? facts.chainProblem : PrintableName(facts.libraryText);
    std::string reason = "The certificate of " + peer.hostAndPort + " is not trusted (" + problem +
                         "); the SHA-256 of its public key is " + peer.fingerprint +
                         "; to trust it, add the line \"" + peer.server + " " + peer.fingerprint +
                         "\" to " + PinnedKeysPath();
    // A problem with reading the pinned-keys file is appended, since it may explain why an
    // existing pin did not count.
    if (!facts.pinnedKeysProblem.empty()) {
        reason += " (" + facts.pinnedKeysProblem + ")";
    }
    return reason;
}

}  // namespace

std::string DescribeFtpFailure(const FtpFailureFacts& facts) {
    // Built once with its ": " prefix so every branch below can append it directly, or append
    // nothing when the server sent no error reply.
    const std::string reply = facts.errorReply.empty() ? "" : ": " + facts.errorReply;
    // Checked before the code so that the fingerprint is shown whatever code libcurl returned for
    // the refusal.
    if (facts.refusedPeer) {
        return RefusedPeerReason(facts, *facts.refusedPeer);
    }
    if (!facts.hostKeyProblem.empty()) {
        return "The SSH host key of " + facts.hostAndPort +
               " cannot be checked: " + facts.hostKeyProblem + "; the connection was refused";
    }
    switch (facts.code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return "Server name " + QuotedName(facts.host) + " not found";
        case CURLE_COULDNT_CONNECT:
            // systemError holds the errno of the failed connect; refused and timed out get their
            // own wording.
            if (facts.systemError == ECONNREFUSED) {
                return "Connection to " + facts.hostAndPort + " refused";
            }
            if (facts.systemError == ETIMEDOUT) {
                return "Connection to " + facts.hostAndPort + " timed out after " +
                       DurationText(facts.connectTimeout);
            }
            // Any other errno is shown through strerror's text.
            if (facts.systemError != 0) {
                return "Connection to " + facts.hostAndPort +
                       " failed: " + std::strerror(static_cast<int>(facts.systemError));
            }
            return "Connection to " + facts.hostAndPort + " failed";
        case CURLE_OPERATION_TIMEDOUT:
            return TimeoutReason(facts);
        case CURLE_LOGIN_DENIED:
            return "Login refused by " + facts.host + reply;
        case CURLE_USE_SSL_FAILED:
            // Nothing of the login went out: the client stops when TLS is refused.
            return "The server " + facts.hostAndPort +
                   " does not offer TLS (AUTH TLS), so the login was not sent" + reply;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return "The identity of " + facts.hostAndPort +
                   " could not be verified: " + PrintableName(facts.libraryText);
        case CURLE_SSL_CONNECT_ERROR:
            return "The secure connection to " + facts.hostAndPort +
                   " could not be set up: " + PrintableName(facts.libraryText);
        case CURLE_SSH:
            return "The SSH connection to " + facts.hostAndPort +
                   " failed: " + PrintableName(facts.libraryText);
        case CURLE_FTP_PORT_FAILED:
            return "The server " + facts.host + " refused active mode" + reply;
        case CURLE_FTP_ACCEPT_FAILED:
            return "The server " + facts.host + " could not open the data connection" + reply;
        case CURLE_FTP_ACCEPT_TIMEOUT:
            return "The server " + facts.host + " did not open the data connection within " +
                   DurationText(facts.connectTimeout) + " (active mode)";
        case CURLE_FTP_WEIRD_PASV_REPLY:
        case CURLE_FTP_WEIRD_227_FORMAT:
        case CURLE_FTP_CANT_GET_HOST:
            return "The server " + facts.host + " offered a data connection that cannot be used" +
                   reply;
        // A reply such as a 421 in place of the greeting means the server answered but refused;
        // with no reply the peer apparently does not speak the protocol.
        case CURLE_WEIRD_SERVER_REPLY:
            if (!reply.empty()) {
                // "421 Too many connections" in place of the greeting, say.
                return "The server " + facts.hostAndPort + " refused the connection" + reply;
            }
            return facts.hostAndPort + " does not answer as an " + facts.protocol + " server";
        case CURLE_READ_ERROR:
        case CURLE_ABORTED_BY_CALLBACK:  // the read function gives up on a read error
            return "The local file for " + QuotedName(facts.subject) +
                   " could not be read during the upload";
        // Without a reply these codes mean the connection dropped; with one, the break lets the
        // server's own refusal explain the failure instead.
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            if (reply.empty()) {
                return "The connection to " + facts.hostAndPort + " was closed during " +
                       Activity(facts);
            }
            break;
        default:
            break;
    }
    // Codes not handled above, and the dropped-connection codes that came with a reply, are
    // phrased as a refusal of the current step.
    if (!reply.empty()) {
        return RefusalReason(facts, reply);
    }
    // Last resort: protocol, host and activity, plus libcurl's text when it gave one.
    std::string text =
        facts.protocol + " error with " + facts.hostAndPort + " during " + Activity(facts);
    if (!facts.libraryText.empty()) {
        text += ": " + PrintableName(facts.libraryText);
    }
    return text;
}

// Whole seconds print without a fraction and anything else with one decimal; for example 30000 ms
// gives "30 s" and 1500 ms gives "1.5 s".
std::string DurationText(std::chrono::milliseconds duration) {
    const long long milliseconds = duration.count();
    if (milliseconds % 1000 == 0) {
        return std::to_string(milliseconds / 1000) + " s";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(milliseconds) / 1000.0);
    return text;
}

std::string HidePassword(std::string text, const std::string& password) {
    // An empty password would match everywhere, and a text shorter than the password cannot
    // contain it, so both return the text as it came.
    if (password.empty() || text.size() < password.size()) {
        return text;
    }
    // Every byte of every occurrence, overlapping ones too, is covered in the text as it came;
    // each run of covered bytes becomes one mask. The masks are never searched again, so a
    // password of stars is masked like any other.
    std::vector<bool> covered(text.size(), false);
    bool any = false;
    // Searching again from at + 1 rather than past the match finds overlapping occurrences: the
    // password "aa" in "xaaay" matches at 1 and 2, covering bytes 1 to 3.
    for (std::size_t at = text.find(password); at != std::string::npos;
         at = text.find(password, at + 1)) {
        std::fill(covered.begin() + static_cast<std::ptrdiff_t>(at),
                  covered.begin() + static_cast<std::ptrdiff_t>(at + password.size()), true);
        any = true;
    }
    if (!any) {
        return text;
    }
    std::string hidden;
    hidden.reserve(text.size());
    // Only the first byte of each covered run emits "***", so "xaaay" above becomes "x***y" and
    // the password's length is not shown.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!covered[i]) {
            hidden += text[i];
        } else if (i == 0 || !covered[i - 1]) {
            hidden += "***";
        }
    }
    return hidden;
}

std::string PrintableName(const std::string& text) {
    std::string printable = text;
    for (char& c : printable) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Bytes below 0x20 and DEL become '?', while bytes from 0x80 up are kept, so multibyte
        // UTF-8 names pass through unchanged.
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return printable;
}

// Quotes the printable form, so a name holding a newline cannot break the message apart.
std::string QuotedName(const std::string& text) {
    return "\"" + PrintableName(text) + "\"";
}
