#pragma once

#include <curl/curl.h>

#include <string>
#include <vector>

#include "transfer/ftp_failure_reason.h"
#include "transfer/ftp_reply_log.h"
#include "transfer/ftp_url.h"
#include "transfer/internet_session.h"

/// The transfer library's handle of one FTP connection, with what its reasons need: the
/// server's replies, the address, the timeouts, and the password to keep out of them.
/// Lives on the heap and never moves: the handle points to its error text and reply log.
struct FtpHandle {
    FtpHandle() = default;
    ~FtpHandle();
    FtpHandle(const FtpHandle&) = delete;
    FtpHandle& operator=(const FtpHandle&) = delete;

    /// Runs the request set up on `curl`, with a fresh error text and reply log.
    CURLcode Perform();
    /// Points the next request at `urlPath`, a URL path below the login directory.
    void SetUrlPath(const std::string& urlPath);
    /// Runs the FTP `commands` in the remote directory `directoryUrlPath`, one after the other;
    /// stops at the first one that the server refuses, unless it starts with "*".
    CURLcode RunCommands(const std::string& directoryUrlPath,
                         const std::vector<std::string>& commands);
    /// Why the last request failed with `code` during `step` on `subject`; without the password.
    std::string Reason(FtpStep step, CURLcode code, const std::string& subject = "");
    /// `text` without the password.
    std::string Hide(const std::string& text) const { return HidePassword(text, password); }

    CURL* curl = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    FtpReplyLog replies;
    FtpServerAddress address;
    /// The host as reasons show it: the URL's host with an IPv6 zone unencoded.
    std::string displayHost;
    /// Kept only to hide it in every reason and note.
    std::string password;
    /// The timeouts as they are applied (the stall timeout in whole seconds).
    FtpTimeouts timeouts;
    /// Whether data connections are opened by the client (passive mode).
    bool passive = false;
};

/// `duration` in whole seconds, rounded up, at least 1: the transfer library's stall timeouts
/// count in seconds.
long WholeSeconds(std::chrono::milliseconds duration);
