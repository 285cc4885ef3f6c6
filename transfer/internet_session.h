#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_replacement.h"
#include "transfer/ftp_url.h"
#include "transfer/remote_listing.h"
#include "transfer/untrusted_peer.h"

/// A failed internet operation: the session could not be opened or the connection failed.
/// `what()` is one line that says why in the user's terms, with the server's last refusal where
/// there is one ("Login refused by 127.0.0.1: 530 Login incorrect."). It never holds the password.
class CInternetException : public std::runtime_error {
public:
    CInternetException(int errorCode, const std::string& message,
                       std::optional<UntrustedPeer> refusedPeer = std::nullopt)
        : std::runtime_error(message),
          errorCode_(errorCode),
          refusedPeer_(std::move(refusedPeer)) {}
    /// The transfer library's error code, or -1 for errors found before any connection.
    int errorCode() const { return errorCode_; }
    /// The server whose certificate or host key was refused, when that is why the connection
    /// failed: what the user may be asked to trust.
    const std::optional<UntrustedPeer>& refusedPeer() const { return refusedPeer_; }

private:
    int errorCode_;
    std::optional<UntrustedPeer> refusedPeer_;
};

/// How long FTP operations may take before they fail.
struct FtpTimeouts {
    /// Until the control connection is open and logged in, and until the server has opened the
    /// data connection.
    std::chrono::milliseconds connect{std::chrono::seconds(30)};
    /// A transfer or a server reply without any progress for this long fails.
    std::chrono::milliseconds stall{std::chrono::seconds(60)};
};

/// Replaces the timeouts for later connections (tests shorten them); returns the previous ones.
FtpTimeouts SetFtpTimeouts(FtpTimeouts timeouts);
FtpTimeouts GetFtpTimeouts();

/// Initialises the transfer library once per process; false when that failed. Call before the
/// first session, on the user-interface thread while no other thread uses the library.
bool AfxSocketInit();

class CFtpConnection;
struct FtpHandle;

/// An internet session: the agent that opens FTP, FTPS and SFTP connections.
class CInternetSession {
public:
    /// Opens the session; raises CInternetException when it cannot be opened.
    explicit CInternetSession(std::string agentName);
    ~CInternetSession();
    CInternetSession(const CInternetSession&) = delete;
    CInternetSession& operator=(const CInternetSession&) = delete;

    /// Connects to `server`, the "FTP Server" field (see ParseFtpServer: "host", "host:port",
    /// "[ipv6]:port", each with an optional "ftp://", "ftpes://", "ftps://" or "sftp://"), and
    /// logs in with `user` and `password`, directly (never through a proxy). `port` 0 stands for
    /// the port in `server`, else the scheme's default port.
    /// - An empty `password` is taken from ~/.netrc (see NetrcPassword); on SFTP without one
    ///   there either, the login uses the user's SSH key (~/.ssh/id_ed25519, id_ecdsa, id_rsa,
    ///   each tried in turn) or the SSH agent.
    /// - FTPS ("ftpes://" sends AUTH TLS first and never logs in without TLS; "ftps://" speaks
    ///   TLS from the first byte) accepts a certificate that the trust store (see
    ///   SetTransferTrust) vouches for and that names the host, or one whose public key is the
    ///   pinned one (see SetPinnedPublicKey).
    /// - SFTP accepts a server only with a host key that ~/.ssh/known_hosts holds for it.
    /// - FTP and FTPS use active mode unless `passive`.
    /// Raises CInternetException when the server cannot be reached, its identity is refused
    /// (the exception then names it with its fingerprint) or it refuses the login.
    std::unique_ptr<CFtpConnection> GetFtpConnection(const std::string& server,
                                                     const std::string& user,
                                                     const std::string& password, int port = 0,
                                                     bool passive = false);
    /// Makes later FTPS connections accept the server only with this public key
    /// ("sha256//<base64>", as a refused certificate's fingerprint names it), in place of the
    /// trust store and the host-name check: the key the user chose to trust for the server.
    /// Empty restores the usual checks.
    void SetPinnedPublicKey(std::string pin) { pinnedKey_ = std::move(pin); }
    void Close();

private:
    std::string agentName_;
    std::string pinnedKey_;
};

/// One logged-in FTP, FTPS or SFTP connection. The user name and password are handed to the
/// transfer library as options, never inside a URL. Operations that return false leave the reason
/// in `LastError()`.
class CFtpConnection {
public:
    ~CFtpConnection();
    CFtpConnection(const CFtpConnection&) = delete;
    CFtpConnection& operator=(const CFtpConnection&) = delete;

    /// Changes the remote current directory; relative to the login directory (on SFTP the
    /// user's home) unless it starts with "/". Returns false when the server refuses it.
    bool SetCurrentDirectory(const std::string& directory);
    /// Makes the folder `path` ("a" or "a/b/c", relative to the current remote directory) and
    /// each folder above it that is missing, leaving those that are there alone. Does not change
    /// the current directory; whether the folder is there in the end, change into it to know.
    /// False when `path` is empty, absolute, holds "." or ".." or a control character, or the
    /// server cannot be reached.
    bool CreateDirectories(const std::string& path);
    /// Uploads the local file under `remoteName` into the current remote directory, in binary,
    /// straight over an existing file. Returns true only when the server confirmed the whole
    /// file.
    bool PutFile(const std::string& localPath, const std::string& remoteName);
    /// Replaces `remoteName` in the current remote directory with the local file so that the
    /// server holds either the old file or the whole new one, never a part: the file goes up in
    /// binary under a temporary name of this upload's own, ".<remoteName>.tidewell-part-" and
    /// 16 random hex digits (another upload of the same page at the same time has its own, and
    /// leftovers of earlier runs are left alone), its size on the server is compared with the
    /// local size, and only
    /// then is it renamed over `remoteName`: on SFTP in one step with OpenSSH's
    /// "posix-rename@openssh.com", sent through a second session of the same account that
    /// accepts the server only as the connection did (see SftpPosixRename), else with the
    /// protocol's own rename. On failure
    /// the temporary file is deleted when the server can still be reached, and `remoteName` is left
    /// as it was. `remoteName` is a plain file name: no "/", not "." or "..", no control
    /// characters. When an active-mode data connection (FTP and FTPS) cannot be set up, the upload
    /// is repeated once in passive mode on the same login, and the connection stays in passive
    /// mode.
    /// Where the server makes the job take another way, a line for the run log is appended to
    /// `notes` (may be null): active mode failed and passive mode was used; the server reports
    /// no sizes, so the transfer's byte count was trusted; an SFTP page was replaced in one
    /// step, or why it could not be (the server does not offer it, the second session could
    /// not be opened); the server refuses to rename over an
    /// existing file, so the old file was renamed aside and deleted after the replacement (or,
    /// when it cannot be deleted, kept and not replaced); a temporary file could not be deleted
    /// or may remain.
    /// Returns true when `remoteName` holds the new file.
    bool PutFileAtomically(const std::string& localPath, const std::string& remoteName,
                           std::vector<std::string>* notes = nullptr);
    /// The size of `remoteName` in the current remote directory, as the server reports it (FTP's
    /// SIZE, SFTP's stat). False, with the reason in `LastError()`, when the file is missing, the
    /// server reports no size, or the request fails; the connection stays usable after a refusal.
    bool GetFileSize(const std::string& remoteName, long long& size);
    /// Lists the current remote folder in long form (LIST on FTP): its files with their sizes,
    /// its folders and its links, each as the listing shows it (see ParseListingLine); lines of
    /// no known form are left out, and FTP servers may leave out hidden files. When an
    /// active-mode data connection cannot be set up, the listing is repeated once in passive
    /// mode (a line in `notes`, may be null) and the connection stays in passive mode. False,
    /// with the reason in `LastError()`, when the folder cannot be listed.
    bool ListFolder(std::vector<RemoteEntry>& entries, std::vector<std::string>* notes = nullptr);
    /// Deletes the file `remoteName` in the current remote folder. `remoteName` is a plain file
    /// name: no "/", not "." or "..", no control characters; anything else is refused unsent.
    /// False, with the reason in `LastError()`, when the server refuses or cannot be reached.
    bool DeleteFile(const std::string& remoteName);
    /// Deletes from the current remote folder the temporary files that interrupted uploads
    /// left behind (names of the form IsTemporaryUploadName, nothing else) whose modification
    /// time on the server is more than `olderThan` ago. The folder is listed with its hidden
    /// files. Never fails: each file removed, and whatever went wrong, is a line in `notes`
    /// (may be null).
    void RemoveStaleTemporaryFiles(std::chrono::seconds olderThan, std::vector<std::string>* notes);
    /// Makes the uploads take the local file only while its path still names the file with
    /// `identity` (the one the caller just wrote): a file swapped in at that path since, in a
    /// folder others may write to, is never uploaded.
    void RequireLocalFile(const FileIdentity& identity) { expectedLocal_ = identity; }
    /// Why the last operation failed, one line in the user's terms with the server's last
    /// refusal where there is one; empty after an operation that succeeded. Never holds the
    /// password.
    std::string LastError() const { return lastError_; }
    void Close();

private:
    friend class CInternetSession;
    explicit CFtpConnection(std::unique_ptr<FtpHandle> handle);

    /// Sets `LastError()` to `reason` and returns false.
    bool Fail(const std::string& reason);

    std::unique_ptr<FtpHandle> handle_;
    /// The URL path of the current remote directory (the login directory at first).
    std::string directoryPath_;
    /// The current remote directory as the user named it (empty for the login directory).
    std::string directory_;
    std::string lastError_;
    std::optional<FileIdentity> expectedLocal_;
};
