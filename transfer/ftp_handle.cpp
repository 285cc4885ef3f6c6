#include "transfer/ftp_handle.h"

#include <memory>

#include "platform/secret_wipe.h"
#include "transfer/curl_owners.h"
#include "transfer/pinned_keys.h"

FtpHandle::~FtpHandle() {
    if (curl != nullptr) {
        curl_easy_cleanup(curl);
    }
    WipeSecret(password);
}

CURLcode FtpHandle::Perform() {
    error[0] = '\0';
    replies.Clear();
    tlsPeer.Clear();
    hostKey.Clear();
    return curl_easy_perform(curl);
}

void FtpHandle::SetUrlPath(const std::string& urlPath) {
    const std::string url = FtpBaseUrl(address) + urlPath;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
}

CURLcode FtpHandle::RunCommands(const std::string& directoryUrlPath,
                                const std::vector<std::string>& commands) {
    CurlStringList list;
    for (const std::string& command : commands) {
        curl_slist* longer = curl_slist_append(list.get(), command.c_str());
        if (longer == nullptr) {
            return CURLE_OUT_OF_MEMORY;
        }
        list.release();
        list.reset(longer);
    }
    // A request without a body for the directory changes into it; the commands follow there.
    SetUrlPath(directoryUrlPath);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, list.get());
    const CURLcode result = Perform();
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
    return result;
}

namespace {

/// `path` as one argument of the transfer library's SFTP commands: in double quotes, with
/// quotes and backslashes escaped.
std::string QuotedSftpPath(const std::string& path) {
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

/// The SFTP path of `name` in `directory`. A relative path is resolved by the server against
/// the folder the login started in, as the "/~/" of a URL is; the library replaces "/~/" only
/// in paths without quotes, and quotes are needed for names with spaces.
std::string FtpHandle::SftpPath(const std::string& directory, const std::string& name) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path + name;
}

SshSessionLogin FtpHandle::SshLogin() const {
    SshSessionLogin login;
    login.host = PlainHost(address);
    login.port = address.port;
    login.user = user;
    login.knownHostsPath = hostKey.knownHostsPath;
    login.knownHostsName = hostKey.knownHostsName;
    login.hostAndPort = displayHost + ":" + std::to_string(address.port);
    login.server = CanonicalServer(address);
    login.connectTimeout = timeouts.connect;
    login.stallTimeout = timeouts.stall;
    return login;
}

std::vector<std::string> FtpHandle::RenameCommands(const std::string& directory,
                                                   const std::string& from,
                                                   const std::string& to) const {
    if (IsFtpFamily(address.scheme)) {
        return {"RNFR " + from, "RNTO " + to};
    }
    return {"rename " + QuotedSftpPath(SftpPath(directory, from)) + " " +
            QuotedSftpPath(SftpPath(directory, to))};
}

std::string FtpHandle::DeleteCommand(const std::string& directory, const std::string& name,
                                     bool mayFail) const {
    const std::string command = IsFtpFamily(address.scheme)
                                    ? "DELE " + name
                                    : "rm " + QuotedSftpPath(SftpPath(directory, name));
    return mayFail ? "*" + command : command;
}

std::string FtpHandle::MakeDirectoryCommand(const std::string& directory,
                                            const std::string& name) const {
    return IsFtpFamily(address.scheme) ? "*MKD " + name
                                       : "*mkdir " + QuotedSftpPath(SftpPath(directory, name));
}

std::optional<UntrustedPeer> FtpHandle::RefusedPeer(CURLcode code) const {
    UntrustedPeer peer;
    peer.server = CanonicalServer(address);
    peer.hostAndPort = displayHost + ":" + std::to_string(address.port);
    if (address.scheme == TransferScheme::kSftp) {
        if (code != CURLE_PEER_FAILED_VERIFICATION) {
            return std::nullopt;
        }
        return RefusedHostKeyPeer(hostKey, peer.server, peer.hostAndPort);
    }
    if ((code != CURLE_PEER_FAILED_VERIFICATION && code != CURLE_SSL_PINNEDPUBKEYNOTMATCH) ||
        tlsPeer.publicKeyPin.empty()) {
        return std::nullopt;
    }
    peer.kind = UntrustedPeer::Kind::kCertificate;
    // A server whose certificate passed the trust store's check before is no first meeting:
    // its failure now is a changed certificate, never offered for trust.
    peer.verifiedBefore = code == CURLE_PEER_FAILED_VERIFICATION && pinnedKey.empty() &&
                          WasVerifiedBefore(peer.server);
    peer.changed = code == CURLE_SSL_PINNEDPUBKEYNOTMATCH || peer.verifiedBefore;
    peer.keyType = "certificate public key";
    peer.fingerprint = tlsPeer.publicKeyPin;
    peer.trustEntry = tlsPeer.publicKeyPin;
    return peer;
}

std::string FtpHandle::Reason(FtpStep step, CURLcode code, const std::string& subject) {
    long systemError = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &systemError);
    FtpFailureFacts facts;
    facts.step = step;
    facts.code = code;
    // What the library and the server say is masked; the program's own text never is.
    facts.libraryText = Hide(error[0] != '\0' ? error : curl_easy_strerror(code));
    facts.systemError = systemError;
    facts.errorReply = replies.LastErrorReply();
    facts.protocol = ProtocolName(address.scheme);
    if (!IsFtpFamily(address.scheme)) {
        // SFTP has no reply lines: the library's text says what the server refused.
        switch (code) {
            case CURLE_QUOTE_ERROR:
            case CURLE_REMOTE_FILE_NOT_FOUND:
            case CURLE_REMOTE_ACCESS_DENIED:
            case CURLE_REMOTE_DISK_FULL:
            case CURLE_UPLOAD_FAILED:
                facts.errorReply = PrintableName(facts.libraryText);
                break;
            default:
                break;
        }
    }
    facts.chainProblem = Hide(tlsPeer.chainProblem);
    facts.pinnedKeysProblem = pinnedKeysProblem;
    facts.knownHostsPath = hostKey.knownHostsPath;
    if (hostKey.match == SshHostKeyRecord::Match::kUnreadable) {
        facts.hostKeyProblem = hostKey.problem;
    }
    facts.refusedPeer = RefusedPeer(code);
    facts.host = displayHost;
    facts.hostAndPort = displayHost + ":" + std::to_string(address.port);
    facts.subject = subject;
    facts.connectTimeout = timeouts.connect;
    facts.stallTimeout = timeouts.stall;
    return DescribeFtpFailure(facts);
}

long WholeSeconds(std::chrono::milliseconds duration) {
    const long seconds = static_cast<long>((duration.count() + 999) / 1000);
    return seconds < 1 ? 1 : seconds;
}
