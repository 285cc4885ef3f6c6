#pragma once

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "transfer/ftp_failure_reason.h"
#include "transfer/ftp_reply_log.h"
#include "transfer/ftp_url.h"
#include "transfer/internet_session.h"
#include "transfer/sftp_posix_rename.h"
#include "transfer/ssh_host_key_check.h"
#include "transfer/tls_peer_watch.h"
#include "transfer/untrusted_peer.h"

/// The transfer library's handle of one FTP, FTPS or SFTP connection, with what its reasons
/// need: the server's replies, the address, the timeouts, what the server showed of its
/// identity, and the password to keep out of them.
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
    /// Runs the `commands` (FTP commands, or the transfer library's SFTP commands) in the
    /// remote directory `directoryUrlPath`, one after the other; stops at the first one that
    /// the server refuses, unless it starts with "*".
    CURLcode RunCommands(const std::string& directoryUrlPath,
                         const std::vector<std::string>& commands);
    /// The commands that rename `from` to `to` in the remote `directory` (as the user typed
    /// it): RNFR and RNTO on FTP, one "rename" on SFTP.
    std::vector<std::string> RenameCommands(const std::string& directory, const std::string& from,
                                            const std::string& to) const;
    /// The path of `name` in the remote `directory` (as the user typed it) as SFTP requests
    /// name it: relative paths are below the login folder.
    static std::string SftpPath(const std::string& directory, const std::string& name);
    /// How a second SSH session reaches this SFTP connection's server and account.
    SshSessionLogin SshLogin() const;
    /// The command that deletes `name` in the remote `directory`; with `mayFail`, a refusal does
    /// not stop the commands after it.
    std::string DeleteCommand(const std::string& directory, const std::string& name,
                              bool mayFail = false) const;
    /// The command that makes the folder `name` (a path relative to `directory`, as the user
    /// typed it), its refusal never stopping the commands after it: the folder may be there.
    std::string MakeDirectoryCommand(const std::string& directory, const std::string& name) const;
    /// Why the last request failed with `code` during `step` on `subject`; without the password.
    std::string Reason(FtpStep step, CURLcode code, const std::string& subject = "");
    /// The server whose identity the last request refused with `code`, if that is why it
    /// failed.
    std::optional<UntrustedPeer> RefusedPeer(CURLcode code) const;
    /// `text`, said by the server or the transfer library, without the password.
    std::string Hide(const std::string& text) const { return HidePassword(text, password); }

    CURL* curl = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    FtpReplyLog replies;
    FtpServerAddress address;
    /// The host as reasons show it: the URL's host with an IPv6 zone unencoded.
    std::string displayHost;
    /// The account the connection logged in as.
    std::string user;
    /// Kept to hide it in what the server and the library say, and for the login of the
    /// second SFTP session; wiped with the handle.
    std::string password;
    /// The timeouts as they are applied (the stall timeout in whole seconds).
    FtpTimeouts timeouts;
    /// Whether data connections are opened by the client (passive mode).
    bool passive = false;
    /// What the server showed of its certificate (FTPS) or host key (SFTP).
    TlsPeerRecord tlsPeer;
    SshHostKeyRecord hostKey;
    /// The public key the certificate must have ("sha256//..."); empty for the trust store.
    std::string pinnedKey;
    /// Why the user's pinned keys file was ignored; empty when it was read or is missing.
    std::string pinnedKeysProblem;
    /// SFTP only: the second session that replaces a file in one step, opened at the first
    /// replacement and kept while the connection lives.
    SftpPosixRename oneStepRename;
};

/// `duration` in whole seconds, rounded up, at least 1: the transfer library's stall timeouts
/// count in seconds.
long WholeSeconds(std::chrono::milliseconds duration);
