#include "transfer/ftp_handle.h"

#include <memory>

namespace {

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

FtpHandle::~FtpHandle() {
    if (curl != nullptr) {
        curl_easy_cleanup(curl);
    }
}

CURLcode FtpHandle::Perform() {
    error[0] = '\0';
    replies.Clear();
    return curl_easy_perform(curl);
}

void FtpHandle::SetUrlPath(const std::string& urlPath) {
    const std::string url = FtpBaseUrl(address) + urlPath;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
}

CURLcode FtpHandle::RunCommands(const std::string& directoryUrlPath,
                                const std::vector<std::string>& commands) {
    std::unique_ptr<curl_slist, SlistDeleter> list;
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

std::string FtpHandle::Reason(FtpStep step, CURLcode code, const std::string& subject) {
    long systemError = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &systemError);
    FtpFailureFacts facts;
    facts.step = step;
    facts.code = code;
    facts.libraryText = error[0] != '\0' ? error : curl_easy_strerror(code);
    facts.systemError = systemError;
    facts.errorReply = replies.LastErrorReply();
    facts.host = displayHost;
    facts.hostAndPort = displayHost + ":" + std::to_string(address.port);
    facts.subject = subject;
    facts.connectTimeout = timeouts.connect;
    facts.stallTimeout = timeouts.stall;
    return Hide(DescribeFtpFailure(facts));
}

long WholeSeconds(std::chrono::milliseconds duration) {
    const long seconds = static_cast<long>((duration.count() + 999) / 1000);
    return seconds < 1 ? 1 : seconds;
}
