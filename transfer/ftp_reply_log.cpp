#include "transfer/ftp_reply_log.h"

#include <cctype>

#include "transfer/ftp_failure_reason.h"

namespace {

/// Replies longer than this are cut: a reason is one readable line.
constexpr std::size_t kMaxReplyLength = 200;

/// The reply code that starts `line`, or 0 when it does not start with three digits.
int ReplyCode(std::string_view line) {
    if (line.size() < 3) {
        return 0;
    }
    int code = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) {
            return 0;
        }
        code = code * 10 + (line[i] - '0');
    }
    return code;
}

/// `line` without control characters (each becomes a space) and trailing spaces, cut to a
/// readable length.
std::string PrintableLine(std::string_view line) {
    std::string text;
    for (const char c : line.substr(0, kMaxReplyLength)) {
        const unsigned char byte = static_cast<unsigned char>(c);
        text += byte < 0x20 || byte == 0x7F ? ' ' : c;
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    if (line.size() > kMaxReplyLength) {
        text += "...";
    }
    return text;
}

}  // namespace

void FtpReplyLog::Attach(CURL* curl, const std::string* password) {
    password_ = password;
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &FtpReplyLog::OnDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
    // The debug function is called only in verbose mode; it replaces the library's own output.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
}

void FtpReplyLog::Clear() {
    lastErrorReply_.clear();
    lastCode_ = 0;
    transferAnnounced_ = false;
}

int FtpReplyLog::OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* log) {
    // CURLINFO_HEADER_OUT (the commands, PASS among them) is never looked at.
    if (type != CURLINFO_HEADER_IN) {
        return 0;
    }
    const std::string_view text(data, size);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!line.empty()) {
            static_cast<FtpReplyLog*>(log)->Add(line);
        }
        start = end + 1;
    }
    return 0;
}

void FtpReplyLog::Add(std::string_view line) {
    const int code = ReplyCode(line);
    if (code == 0) {
        return;  // a middle line of a multi-line reply
    }
    lastCode_ = code;
    transferAnnounced_ = transferAnnounced_ || code == 125 || code == 150;
    if (code >= 400 && code < 600) {
        // Masked whole first: a cut through the password would leave its first characters.
        lastErrorReply_ = PrintableLine(
            password_ != nullptr ? HidePassword(std::string(line), *password_) : std::string(line));
    }
}
