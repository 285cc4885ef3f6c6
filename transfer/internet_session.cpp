#include "transfer/internet_session.h"

#include <curl/curl.h>

#include <mutex>

#include "transfer/ftp_handle.h"
#include "transfer/ftp_store.h"

namespace {

std::mutex timeoutsMutex;
FtpTimeouts currentTimeouts;

/// Throws away what a request without a body writes (the size and date it found).
size_t DiscardOutput(char*, size_t size, size_t count, void*) {
    return size * count;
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
        throw CInternetException(
            -1, HidePassword("Server name " + QuotedName(server) + " is not valid", password));
    }
    auto handle = std::make_unique<FtpHandle>();
    handle->curl = curl_easy_init();
    if (handle->curl == nullptr) {
        throw CInternetException(-1, "The internet session cannot be opened");
    }
    handle->address = *address;
    handle->displayHost = DisplayHost(address->urlHost);
    handle->password = password;
    handle->passive = passive;
    const FtpTimeouts timeouts = GetFtpTimeouts();
    handle->timeouts.connect = timeouts.connect;
    handle->timeouts.stall = std::chrono::seconds(WholeSeconds(timeouts.stall));
    CURL* curl = handle->curl;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, handle->error);
    handle->replies.Attach(curl);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agentName_.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardOutput);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, DiscardOutput);
    // Always a direct connection: proxy variables in the environment are not used, since a
    // proxy would receive the account inside a request URL and cannot carry active mode.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    // Active mode: the server connects back to the address of the control connection.
    if (!passive) {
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

    // Logging in: a request without a body for the login directory.
    handle->SetUrlPath("/");
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const CURLcode result = handle->Perform();
    if (result != CURLE_OK) {
        throw CInternetException(result, handle->Reason(FtpStep::kLogin, result));
    }
    return std::unique_ptr<CFtpConnection>(new CFtpConnection(std::move(handle)));
}

CFtpConnection::CFtpConnection(std::unique_ptr<FtpHandle> handle) : handle_(std::move(handle)) {}

CFtpConnection::~CFtpConnection() = default;

bool CFtpConnection::Fail(const std::string& reason) {
    lastError_ = handle_ ? handle_->Hide(reason) : reason;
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
    const std::string path = FtpDirectoryUrlPath(directory);
    handle_->SetUrlPath(path);
    curl_easy_setopt(handle_->curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(handle_->curl, CURLOPT_UPLOAD, 0L);
    const CURLcode result = handle_->Perform();
    if (result != CURLE_OK) {
        return Fail(handle_->Reason(FtpStep::kChangeFolder, result, directory));
    }
    directoryPath_ = path;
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
    UploadSource source = OpenUploadSource(localPath, reason);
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

void CFtpConnection::Close() {
    handle_.reset();
}
