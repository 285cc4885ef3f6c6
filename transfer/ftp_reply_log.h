#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

/// The replies an FTP server sent on the control connection during one request, as the transfer
/// library received them. Only incoming lines are looked at: the outgoing commands hold the
/// password (PASS), so they are never kept.
class FtpReplyLog {
public:
    /// Makes `curl` hand every incoming reply line to this log; the log must outlive the handle.
    /// A reply is kept with every occurrence of `*password` masked (see HidePassword) before it
    /// is cut to a readable length; `password` (may be null) must outlive the log.
    void Attach(CURL* curl, const std::string* password = nullptr);
    /// Forgets the replies of earlier requests.
    void Clear();
    /// The last reply line with a 4xx or 5xx code since `Clear`, one printable line; empty when
    /// the server refused nothing.
    const std::string& LastErrorReply() const { return lastErrorReply_; }
    /// The three-digit code of the last reply line since `Clear`, or 0 when there was none.
    int LastCode() const { return lastCode_; }
    /// Whether the server announced a transfer (a 125 or 150 reply) since `Clear`: after that,
    /// an upload may have left a file behind.
    bool TransferAnnounced() const { return transferAnnounced_; }

private:
    static int OnDebug(CURL* curl, curl_infotype type, char* data, size_t size, void* log);
    void Add(std::string_view line);

    const std::string* password_ = nullptr;
    std::string lastErrorReply_;
    int lastCode_ = 0;
    bool transferAnnounced_ = false;
};
