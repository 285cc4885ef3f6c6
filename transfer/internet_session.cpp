#include "transfer/internet_session.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

std::mutex timeoutsMutex;
FtpTimeouts currentTimeouts;

/// Streams the local file to the transfer library.
size_t ReadFromFile(char* buffer, size_t size, size_t count, void* stream) {
    std::FILE* file = static_cast<std::FILE*>(stream);
    const size_t got = std::fread(buffer, 1, size * count, file);
    if (got == 0 && std::ferror(file)) {
        return CURL_READFUNC_ABORT;
    }
    return got;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

long Seconds(std::chrono::milliseconds duration) {
    const long seconds = static_cast<long>((duration.count() + 999) / 1000);
    return seconds < 1 ? 1 : seconds;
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

/// The transfer library's handle of one connection, with its error text.
struct CFtpConnection::Handle {
    CURL* curl = nullptr;
    char error[CURL_ERROR_SIZE] = {};

    ~Handle() {
        if (curl != nullptr) {
            curl_easy_cleanup(curl);
        }
    }
};

CInternetSession::CInternetSession(std::string agentName) : agentName_(std::move(agentName)) {
    if (!AfxSocketInit()) {
        throw CInternetException(-1, "the internet session cannot be opened");
    }
}

CInternetSession::~CInternetSession() = default;

void CInternetSession::Close() {}

std::unique_ptr<CFtpConnection> CInternetSession::GetFtpConnection(const std::string& server,
                                                                   const std::string& user,
                                                                   const std::string& password,
                                                                   int port, bool passive) {
    if (HoldsControlCharacter(user) || HoldsControlCharacter(password)) {
        throw CInternetException(-1, "the user name or password holds a control character");
    }
    const std::optional<FtpServerAddress> address = ParseFtpServer(server, port);
    if (!address) {
        throw CInternetException(-1, "the server name \"" + server + "\" is not valid");
    }
    auto handle = std::make_unique<CFtpConnection::Handle>();
    handle->curl = curl_easy_init();
    if (handle->curl == nullptr) {
        throw CInternetException(-1, "the internet session cannot be opened");
    }
    CURL* curl = handle->curl;
    const FtpTimeouts timeouts = GetFtpTimeouts();
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, handle->error);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agentName_.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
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
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, Seconds(timeouts.stall));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, Seconds(timeouts.stall));

    // Logging in: a request without a body for the login directory.
    const std::string url = FtpBaseUrl(*address) + "/";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        throw CInternetException(
            result, handle->error[0] != '\0' ? handle->error : curl_easy_strerror(result));
    }
    return std::unique_ptr<CFtpConnection>(new CFtpConnection(std::move(handle), *address));
}

CFtpConnection::CFtpConnection(std::unique_ptr<Handle> handle, FtpServerAddress address)
    : handle_(std::move(handle)), address_(std::move(address)) {}

CFtpConnection::~CFtpConnection() = default;

bool CFtpConnection::SetCurrentDirectory(const std::string& directory) {
    if (!handle_ || HoldsControlCharacter(directory)) {
        return false;
    }
    const std::string path = FtpDirectoryUrlPath(directory);
    const std::string url = FtpBaseUrl(address_) + path;
    CURL* curl = handle_->curl;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    if (curl_easy_perform(curl) != CURLE_OK) {
        return false;
    }
    directoryPath_ = path;
    return true;
}

bool CFtpConnection::PutFile(const std::string& localPath, const std::string& remoteName) {
    if (!handle_ || remoteName.empty() || HoldsControlCharacter(remoteName)) {
        return false;
    }
    // "e": not inherited by child processes.
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(localPath.c_str(), "rbe"));
    if (!file) {
        return false;
    }
    struct stat status;
    if (::fstat(fileno(file.get()), &status) != 0) {
        return false;
    }
    const curl_off_t size = static_cast<curl_off_t>(status.st_size);
    const std::string url = FtpBaseUrl(address_) + directoryPath_ + EncodeUrlSegment(remoteName);
    CURL* curl = handle_->curl;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadFromFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, file.get());
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, size);
    const CURLcode result = curl_easy_perform(curl);
    curl_off_t uploaded = -1;
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    return result == CURLE_OK && uploaded == size;
}

void CFtpConnection::Close() {
    handle_.reset();
}
