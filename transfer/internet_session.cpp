#include "transfer/internet_session.h"

#include <curl/curl.h>

#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "platform/secret_wipe.h"
#include "transfer/ftp_handle.h"
#include "transfer/ftp_store.h"
#include "transfer/graceful_close.h"
#include "transfer/netrc.h"
#include "transfer/pinned_keys.h"
#include "transfer/user_home.h"
#include "transfer/verified_tls.h"

namespace {

std::mutex timeoutsMutex;
FtpTimeouts currentTimeouts;

/// Throws away what a request without a body writes (the size and date it found).
size_t DiscardOutput(char*, size_t size, size_t count, void*) {
    return size * count;
}

/// The user's own SSH private keys, in the order OpenSSH's client tries them.
constexpr const char* kSshKeyNames[] = {"id_ed25519", "id_ecdsa", "id_rsa"};

/// Turns on the checks of the server's certificate and requires TLS for every connection.
void SetUpTls(FtpHandle& handle) {
    CURL* curl = handle.curl;
    // The login and every transfer go inside TLS, or nothing goes at all.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    // The end of a TLS upload must reach the server whole, whatever bytes it still sent us.
    CloseSocketsGracefully(curl);
    WatchTlsPeer(curl, &handle.tlsPeer);
    if (!handle.pinnedKey.empty()) {
        // The key the user chose to trust for this server replaces the chain and its name:
        // exactly that key is accepted, nothing else.
        curl_easy_setopt(curl, CURLOPT_PINNEDPUBLICKEY, handle.pinnedKey.c_str());
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
        return;
    }
    RequireVerifiedTls(curl);
}

/// Logs in to an SFTP server without a password: with each of the user's SSH keys in turn,
/// and the SSH agent, until one is accepted.
CURLcode LogInWithSshKey(FtpHandle& handle) {
    std::vector<std::string> keys;
    const std::string folder = UserHomeFolder() + "/.ssh/";
    for (const char* name : kSshKeyNames) {
        if (::access((folder + name).c_str(), R_OK) == 0) {
            keys.push_back(folder + name);
        }
    }
    CURL* curl = handle.curl;
    if (keys.empty()) {
        curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_AGENT));
        return handle.Perform();
    }
    curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES,
                     static_cast<long>(CURLSSH_AUTH_PUBLICKEY | CURLSSH_AUTH_AGENT));
    CURLcode result = CURLE_LOGIN_DENIED;
    for (const std::string& key : keys) {
        curl_easy_setopt(curl, CURLOPT_SSH_PRIVATE_KEYFILE, key.c_str());
        // The library derives the public key from the private one when no ".pub" is beside it.
        const std::string publicKey = key + ".pub";
        curl_easy_setopt(curl, CURLOPT_SSH_PUBLIC_KEYFILE,
                         ::access(publicKey.c_str(), R_OK) == 0 ? publicKey.c_str() : nullptr);
        result = handle.Perform();
        if (result != CURLE_LOGIN_DENIED) {
            break;
        }
    }
    return result;
}

/// Makes the next request on a folder's URL prove that the folder exists: on FTP a request
/// without a body changes into it; SFTP only checks a folder that it lists.
void ListsFolders(FtpHandle& handle) {
    curl_easy_setopt(handle.curl, CURLOPT_NOBODY, IsFtpFamily(handle.address.scheme) ? 1L : 0L);
}

/// The host as reasons show it: an IPv6 zone without its URL encoding.
std::string DisplayHost(const std::string& urlHost) {
    std::string host = urlHost;
    const std::size_t zone = host.find("%25");
    if (zone != std::string::npos) {
        host.erase(zone + 1, 2);
    }
    return host;
}

}  // namespace

FtpTimeouts SetFtpTimeouts(FtpTimeouts timeouts) {
    std::lock_guard<std::mutex> lock(timeoutsMutex);
    FtpTimeouts previous = currentTimeouts;
    currentTimeouts = timeouts;
    return previous;
}

FtpTimeouts GetFtpTimeouts() {
    std::lock_guard<std::mutex> lock(timeoutsMutex);
    return currentTimeouts;
}

bool AfxSocketInit() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialised;
}

CInternetSession::CInternetSession(std::string agentName) : agentName_(std::move(agentName)) {
    if (!AfxSocketInit()) {
        throw CInternetException(-1, "The internet session cannot be opened");
    }
}

CInternetSession::~CInternetSession() = default;

void CInternetSession::Close() {}

std::unique_ptr<CFtpConnection> CInternetSession::GetFtpConnection(const std::string& server,
                                                                   const std::string& user,
                                                                   const std::string& password,
                                                                   int port, bool passive) {
    if (HoldsControlCharacter(user) || HoldsControlCharacter(password)) {
        throw CInternetException(-1, "The user name or password holds a control character");
    }
    const std::optional<FtpServerAddress> address = ParseFtpServer(server, port);
    if (!address) {
        const std::string problem = ServerFieldProblem(server);
        throw CInternetException(
            -1, problem.empty() ? "Server name " + QuotedName(server) + " is not valid" : problem);
    }
    std::string loginPassword = password;
    // Wiped however this ends; the handle keeps its own copy, wiped with it.
    struct WipeOnExit {
        std::string& secret;
        ~WipeOnExit() { WipeSecret(secret); }
    } wipeLoginPassword{loginPassword};
    if (loginPassword.empty()) {
        loginPassword = NetrcPassword(PlainHost(*address), user).value_or("");
        if (HoldsControlCharacter(loginPassword)) {
            throw CInternetException(-1, "The password in " + NetrcPath() + " for " +
                                             PlainHost(*address) + " holds a control character");
        }
    }
    auto handle = std::make_unique<FtpHandle>();
    handle->curl = curl_easy_init();
    if (handle->curl == nullptr) {
        throw CInternetException(-1, "The internet session cannot be opened");
    }
    handle->address = *address;
    handle->displayHost = DisplayHost(address->urlHost);
    handle->user = user;
    handle->password = loginPassword;
    // FTPS always opens its data connections itself: this transfer library sends an active-mode
    // upload without TLS (servers refuse it or store nothing), and routers cannot read the
    // encrypted PORT command to let the server's connection in anyway.
    handle->passive = passive || !IsFtpFamily(address->scheme) || UsesTls(address->scheme);
    handle->pinnedKey = pinnedKey_;
    // A server over TLS without a pin given by the caller takes the one the user pinned for it
    // in the user's own pinned keys file, and nothing from anywhere else.
    if (UsesTls(address->scheme) && handle->pinnedKey.empty()) {
        const PinnedKeyLookup pinned = LookUpPinnedKey(CanonicalServer(*address));
        handle->pinnedKey = pinned.key;
        handle->pinnedKeysProblem = pinned.problem;
    }
    const FtpTimeouts timeouts = GetFtpTimeouts();
    handle->timeouts.connect = timeouts.connect;
    handle->timeouts.stall = std::chrono::seconds(WholeSeconds(timeouts.stall));
    CURL* curl = handle->curl;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, handle->error);
    handle->replies.Attach(curl, &handle->password);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Only the scheme's own protocol: a redirect or a typo never falls back to another.
    const std::string baseUrl = FtpBaseUrl(*address);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, baseUrl.substr(0, baseUrl.find(':')).c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agentName_.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, loginPassword.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardOutput);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, DiscardOutput);
    // Always a direct connection: proxy variables in the environment are not used, since a
    // proxy would receive the account inside a request URL and cannot carry active mode.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    // Active mode: the server connects back to the address of the control connection.
    if (!handle->passive) {
        curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
    }
    // Directory names go to the server exactly as typed, "." and ".." included.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_MULTICWD));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, WholeSeconds(timeouts.stall));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, WholeSeconds(timeouts.stall));
    if (UsesTls(address->scheme)) {
        SetUpTls(*handle);
    } else if (address->scheme == TransferScheme::kSftp) {
        handle->hostKey.knownHostsPath = KnownHostsPath();
        handle->hostKey.knownHostsName = KnownHostsName(PlainHost(*address), address->port);
        CheckSshHostKeys(curl, &handle->hostKey);
    }

    // Logging in: a request without a body for the login directory.
    handle->SetUrlPath(DirectoryUrlPath(address->scheme, ""));
    ListsFolders(*handle);
    const auto logIn = [&] {
        return address->scheme == TransferScheme::kSftp && loginPassword.empty()
                   ? LogInWithSshKey(*handle)
                   : handle->Perform();
    };
    CURLcode result = logIn();
    // A server asked for the key type known_hosts holds for it that fails before it shows any
    // key may no longer have a key of that type: asked again for the type it prefers, it shows
    // its key, which the check then judges (a changed key, never a new one to trust).
    if (result != CURLE_OK && address->scheme == TransferScheme::kSftp &&
        handle->hostKey.match == SshHostKeyRecord::Match::kNotChecked &&
        result != CURLE_COULDNT_CONNECT && result != CURLE_COULDNT_RESOLVE_HOST &&
        result != CURLE_OPERATION_TIMEDOUT &&
        StopPreferringKnownKeyType(handle->curl, &handle->hostKey)) {
        result = logIn();
    }
    if (result != CURLE_OK) {
        throw CInternetException(result, handle->Reason(FtpStep::kLogin, result),
                                 handle->RefusedPeer(result));
    }
    if (UsesTls(address->scheme) && handle->pinnedKey.empty()) {
        RememberVerifiedServer(CanonicalServer(*address), handle->tlsPeer.publicKeyPin);
    }
    return std::unique_ptr<CFtpConnection>(new CFtpConnection(std::move(handle)));
}

CFtpConnection::CFtpConnection(std::unique_ptr<FtpHandle> handle)
    : handle_(std::move(handle)), directoryPath_(DirectoryUrlPath(handle_->address.scheme, "")) {}

CFtpConnection::~CFtpConnection() = default;

bool CFtpConnection::Fail(const std::string& reason) {
    lastError_ = reason;
    return false;
}

bool CFtpConnection::SetCurrentDirectory(const std::string& directory) {
    lastError_.clear();
    if (!handle_) {
        return Fail("The connection is closed");
    }
    if (HoldsControlCharacter(directory)) {
        return Fail("The folder name " + QuotedName(directory) + " holds a control character");
    }
    // The transfer library reads "/~" at the start of an SFTP path as the login folder in its
    // URLs but not in its rename and delete commands: the upload and its replacement would go
    // to two different folders.
    if (handle_->address.scheme == TransferScheme::kSftp && directory.rfind("/~", 0) == 0) {
        return Fail("The SFTP folder " + QuotedName(directory) +
                    " starts with \"/~\", which is not one folder for every step of an upload; "
                    "name it from the login folder without \"/~/\" (relative) or from the root");
    }
    const std::string path = DirectoryUrlPath(handle_->address.scheme, directory);
    handle_->SetUrlPath(path);
    ListsFolders(*handle_);
    curl_easy_setopt(handle_->curl, CURLOPT_UPLOAD, 0L);
    const CURLcode result = handle_->Perform();
    if (result != CURLE_OK) {
        return Fail(handle_->Reason(FtpStep::kChangeFolder, result, directory));
    }
    directoryPath_ = path;
    directory_ = directory;
    return true;
}

bool CFtpConnection::CreateDirectories(const std::string& path) {
    lastError_.clear();
    if (!handle_) {
        return Fail("The connection is closed");
    }
    if (path.empty() || path.front() == '/' || HoldsControlCharacter(path)) {
        return Fail("The folder name " + QuotedName(path) + " is not valid here");
    }
    std::vector<std::string> commands;
    std::string made;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, slash - start);
        start = slash + 1;
        if (segment.empty()) {
            continue;
        }
        if (segment == "." || segment == "..") {
            return Fail("The folder name " + QuotedName(path) + " is not valid here");
        }
        made += (made.empty() ? "" : "/") + segment;
        commands.push_back(handle_->MakeDirectoryCommand(directory_, made));
    }
    const CURLcode result = handle_->RunCommands(directoryPath_, commands);
    if (result != CURLE_OK) {
        return Fail(handle_->Reason(FtpStep::kChangeFolder, result, path));
    }
    return true;
}

bool CFtpConnection::PutFile(const std::string& localPath, const std::string& remoteName) {
    lastError_.clear();
    if (!handle_) {
        return Fail("The connection is closed");
    }
    if (remoteName.empty() || HoldsControlCharacter(remoteName)) {
        return Fail("The remote file name " + QuotedName(remoteName) + " is not valid");
    }
    std::string reason;
    UploadSource source =
        OpenUploadSource(localPath, reason, expectedLocal_ ? &*expectedLocal_ : nullptr);
    if (!source.file) {
        return Fail(reason);
    }
    long long sent = 0;
    const CURLcode result =
        StoreFile(*handle_, source, directoryPath_ + EncodeUrlSegment(remoteName), sent);
    if (result != CURLE_OK) {
        return Fail(handle_->Reason(FtpStep::kUpload, result, remoteName));
    }
    if (sent != source.size) {
        return Fail("Upload of " + QuotedName(remoteName) + " incomplete: " + std::to_string(sent) +
                    " of " + std::to_string(source.size) + " bytes sent");
    }
    return true;
}

bool CFtpConnection::GetFileSize(const std::string& remoteName, long long& size) {
    lastError_.clear();
    if (!handle_) {
        return Fail("The connection is closed");
    }
    if (remoteName.empty() || HoldsControlCharacter(remoteName) ||
        remoteName.find('/') != std::string::npos) {
        return Fail("The remote file name " + QuotedName(remoteName) + " is not valid");
    }
    handle_->SetUrlPath(directoryPath_ + EncodeUrlSegment(remoteName));
    curl_easy_setopt(handle_->curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(handle_->curl, CURLOPT_UPLOAD, 0L);
    const CURLcode code = handle_->Perform();
    if (code != CURLE_OK) {
        return Fail(handle_->Reason(FtpStep::kSizeCheck, code, remoteName));
    }
    curl_off_t reported = -1;
    curl_easy_getinfo(handle_->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &reported);
    if (reported < 0) {
        return Fail("The server does not report the size of " + QuotedName(remoteName));
    }
    size = static_cast<long long>(reported);
    return true;
}

bool CFtpConnection::DeleteFile(const std::string& remoteName) {
    lastError_.clear();
    if (!handle_) {
        return Fail("The connection is closed");
    }
    if (remoteName.empty() || remoteName == "." || remoteName == ".." ||
        remoteName.find('/') != std::string::npos || HoldsControlCharacter(remoteName)) {
        return Fail("The remote file name " + QuotedName(remoteName) + " is not valid");
    }
    const CURLcode code =
        handle_->RunCommands(directoryPath_, {handle_->DeleteCommand(directory_, remoteName)});
    if (code != CURLE_OK) {
        return Fail(handle_->Reason(FtpStep::kDelete, code, remoteName));
    }
    return true;
}

void CFtpConnection::Close() {
    handle_.reset();
}
