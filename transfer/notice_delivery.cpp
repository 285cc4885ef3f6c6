#include "transfer/notice_delivery.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/printable_text.h"
#include "transfer/curl_owners.h"
#include "transfer/ftp_failure_reason.h"
#include "transfer/internet_session.h"
#include "transfer/public_page_check.h"
#include "transfer/verified_tls.h"

namespace {

/// The options every notice shares: no proxy, verified TLS, bounded waits, no signals.
void SetCommonOptions(CURL* handle, char* error) {
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kNoticeConnectSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, kNoticeWholeSeconds);
    RequireVerifiedTls(handle);
}

/// Where the password of `url` starts ("scheme://user:PASSWORD@host"), or an empty text.
std::string UrlPassword(const std::string& url) {
    const std::string shown = PublicAddressForDisplay(url);
    if (shown == url) {
        return {};
    }
    const std::size_t start = shown.find("***");
    const std::size_t tail = shown.size() - start - 3;
    return url.substr(start, url.size() - start - tail);
}

std::string Failure(const std::string& address, CURLcode code, const char* error,
                    const std::string& password) {
    const std::string why = error[0] != '\0' ? error : curl_easy_strerror(code);
    return QuotedName(PublicAddressForDisplay(address)) + ": " +
           PrintableText(HidePassword(why, password));
}

size_t IgnoreBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

/// The bytes of a mail handed to libcurl piece by piece.
struct MailText {
    std::string text;
    std::size_t sent = 0;
};

size_t ReadMail(char* buffer, size_t size, size_t count, void* context) {
    MailText& mail = *static_cast<MailText*>(context);
    const std::size_t piece = std::min(size * count, mail.text.size() - mail.sent);
    std::memcpy(buffer, mail.text.data() + mail.sent, piece);
    mail.sent += piece;
    return piece;
}

/// `text` with every line end as CR LF.
std::string CrLfLines(const std::string& text) {
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            continue;
        }
        if (text[i] == '\n') {
            lines += "\r\n";
        } else {
            lines += text[i];
        }
    }
    if (lines.size() < 2 || lines.compare(lines.size() - 2, 2, "\r\n") != 0) {
        lines += "\r\n";
    }
    return lines;
}

std::string MailDate() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S %z", &parts);
    return text;
}

}  // namespace

std::string SendWebRequest(const std::string& url, const std::string& body,
                           const std::string& contentType) {
    if (!AfxSocketInit()) {
        return QuotedName(PublicAddressForDisplay(url)) + ": the internet session cannot be opened";
    }
    const CurlEasyHandle curl(curl_easy_init());
    CurlStringList headers;
    if (!contentType.empty()) {
        headers.reset(curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str()));
    }
    if (!curl || (!contentType.empty() && !headers)) {
        return QuotedName(PublicAddressForDisplay(url)) + ": the internet session cannot be opened";
    }
    char error[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Tidewell");
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, IgnoreBody);
    if (!body.empty() || !contentType.empty()) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    }
    SetCommonOptions(handle, error);
    const CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_OK) {
        return {};
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_HTTP_RETURNED_ERROR && status != 0) {
        return QuotedName(PublicAddressForDisplay(url)) + ": HTTP status " + std::to_string(status);
    }
    return Failure(url, code, error, UrlPassword(url));
}

std::string SendMail(const MailServer& server, const std::string& from, const std::string& to,
                     const std::string& subject, const std::string& body) {
    if (!AfxSocketInit()) {
        return QuotedName(server.url) + ": the internet session cannot be opened";
    }
    const CurlEasyHandle curl(curl_easy_init());
    const CurlStringList recipients(curl_slist_append(nullptr, ("<" + to + ">").c_str()));
    if (!curl || !recipients) {
        return QuotedName(server.url) + ": the internet session cannot be opened";
    }
    MailText mail;
    mail.text = "Date: " + MailDate() + "\r\nFrom: <" + from + ">\r\nTo: <" + to +
                ">\r\nSubject: " + PrintableText(subject) +
                "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                "Content-Transfer-Encoding: 8bit\r\nAuto-Submitted: auto-generated\r\n\r\n" +
                CrLfLines(body);
    char error[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, server.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(
        handle, CURLOPT_USE_SSL,
        server.tlsRequired ? static_cast<long>(CURLUSESSL_ALL) : static_cast<long>(CURLUSESSL_TRY));
    if (!server.user.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, server.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, server.password.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, ("<" + from + ">").c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, ReadMail);
    curl_easy_setopt(handle, CURLOPT_READDATA, &mail);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mail.text.size()));
    SetCommonOptions(handle, error);
    const CURLcode code = curl_easy_perform(handle);
    curl_easy_setopt(handle, CURLOPT_PASSWORD, "");
    return code == CURLE_OK ? std::string() : Failure(server.url, code, error, server.password);
}
