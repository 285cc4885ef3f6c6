#include "transfer/sftp_posix_rename.h"

#include <libssh/libssh.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <vector>

#include "transfer/ftp_failure_reason.h"
#include "transfer/known_hosts.h"
#include "transfer/sftp_packets.h"
#include "transfer/sha256_text.h"
#include "transfer/ssh_host_key_check.h"
#include "transfer/user_home.h"

namespace {

/// The user's own SSH private keys, in the order OpenSSH's client tries them.
constexpr const char* kSshKeyNames[] = {"id_ed25519", "id_ecdsa", "id_rsa"};

/// The host key algorithms that ask a server for a key of each type known_hosts may hold,
/// strongest type first.
constexpr struct {
    const char* keyType;
    const char* algorithms;
} kHostKeyAlgorithms[] = {
    {"ssh-ed25519", "ssh-ed25519"},
    {"ecdsa-sha2-nistp256", "ecdsa-sha2-nistp256"},
    {"ecdsa-sha2-nistp384", "ecdsa-sha2-nistp384"},
    {"ecdsa-sha2-nistp521", "ecdsa-sha2-nistp521"},
    {"ssh-rsa", "rsa-sha2-512,rsa-sha2-256,ssh-rsa"},
    {"ssh-dss", "ssh-dss"},
};

/// Keyboard-interactive rounds answered before the login is given up: a server that keeps
/// asking is not let to loop.
constexpr int kMostPromptRounds = 4;

/// Keeps a write to a closed connection from ending the process: the SSH library writes to its
/// socket without asking the system to spare the signal. SIGPIPE is blocked on this thread
/// while the guard lives, and one that arrived meanwhile is taken off before it is unblocked.
class BrokenPipeGuard {
public:
    BrokenPipeGuard() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &previous_);
        sigset_t pending;
        sigemptyset(&pending);
        pendingBefore_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }
    ~BrokenPipeGuard() {
        if (!pendingBefore_ && sigismember(&previous_, SIGPIPE) != 1) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const timespec now{0, 0};
            while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    BrokenPipeGuard(const BrokenPipeGuard&) = delete;
    BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;

private:
    sigset_t previous_;
    bool pendingBefore_ = false;
};

/// The host key algorithms to ask for: those of the key types known_hosts holds for the server,
/// so that a server with several host keys shows one that can be checked. Empty when it holds
/// none (the check then refuses whatever key the server shows).
std::string KnownHostKeyAlgorithms(const SshSessionLogin& login) {
    const std::vector<KnownHostKey> keys =
        KnownHostKeys(login.knownHostsPath, login.knownHostsName);
    std::string algorithms;
    for (const auto& entry : kHostKeyAlgorithms) {
        for (const KnownHostKey& key : keys) {
            if (key.keyType == entry.keyType) {
                algorithms += (algorithms.empty() ? "" : ",") + std::string(entry.algorithms);
                break;
            }
        }
    }
    return algorithms;
}

long WholeSecondsAtLeastOne(std::chrono::milliseconds duration) {
    const long seconds = static_cast<long>((duration.count() + 999) / 1000);
    return seconds < 1 ? 1 : seconds;
}

/// What the SSH library says went wrong.
std::string LibraryError(ssh_session session) {
    return PrintableName(ssh_get_error(session));
}

}  // namespace

struct SftpPosixRename::Session {
    ssh_session ssh = nullptr;
    /// The channel that speaks SFTP; the requests are written here, one at a time.
    ssh_channel channel = nullptr;
    std::vector<SftpExtension> extensions;
    std::uint32_t nextId = 1;
    int stallMilliseconds = 60000;

    ~Session() {
        BrokenPipeGuard guard;
        if (channel != nullptr) {
            ssh_channel_close(channel);
            ssh_channel_free(channel);
        }
        if (ssh != nullptr) {
            if (ssh_is_connected(ssh) != 0) {
                ssh_disconnect(ssh);
            }
            ssh_free(ssh);
        }
    }

    bool Connected() const { return ssh != nullptr && ssh_is_connected(ssh) != 0; }

    /// Sets up and connects the session; false with the reason in `reason`.
    bool Connect(const SshSessionLogin& login, std::string& reason) {
        ssh = ssh_new();
        if (ssh == nullptr) {
            reason = "the SSH library cannot start a session";
            return false;
        }
        const unsigned int port = static_cast<unsigned int>(login.port);
        const long timeout = WholeSecondsAtLeastOne(login.connectTimeout);
        const bool processConfig = false;
        const int logLevel = SSH_LOG_NOLOG;
        const std::string algorithms = KnownHostKeyAlgorithms(login);
        if (ssh_options_set(ssh, SSH_OPTIONS_PROCESS_CONFIG, &processConfig) != SSH_OK ||
            ssh_options_set(ssh, SSH_OPTIONS_LOG_VERBOSITY, &logLevel) != SSH_OK ||
            ssh_options_set(ssh, SSH_OPTIONS_HOST, login.host.c_str()) != SSH_OK ||
            ssh_options_set(ssh, SSH_OPTIONS_PORT, &port) != SSH_OK ||
            ssh_options_set(ssh, SSH_OPTIONS_USER, login.user.c_str()) != SSH_OK ||
            ssh_options_set(ssh, SSH_OPTIONS_TIMEOUT, &timeout) != SSH_OK ||
            // The library's own known_hosts checks are never used: CheckHostKey decides.
            ssh_options_set(ssh, SSH_OPTIONS_KNOWNHOSTS, "/dev/null") != SSH_OK ||
            ssh_options_set(ssh, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null") != SSH_OK) {
            reason = "the SSH session cannot be set up: " + LibraryError(ssh);
            return false;
        }
        if (!algorithms.empty()) {
            // A type the library cannot ask for leaves its own choice in place.
            ssh_options_set(ssh, SSH_OPTIONS_HOSTKEYS, algorithms.c_str());
        }
        if (ssh_connect(ssh) != SSH_OK) {
            reason = "connection to " + login.hostAndPort + " failed: " + LibraryError(ssh);
            return false;
        }
        const long stall = WholeSecondsAtLeastOne(login.stallTimeout);
        ssh_options_set(ssh, SSH_OPTIONS_TIMEOUT, &stall);
        stallMilliseconds = static_cast<int>(stall * 1000);
        return true;
    }

    /// Opens the SFTP channel and reads which extensions the server offers.
    bool StartSftp(std::string& reason) {
        channel = ssh_channel_new(ssh);
        if (channel == nullptr || ssh_channel_open_session(channel) != SSH_OK ||
            ssh_channel_request_subsystem(channel, "sftp") != SSH_OK) {
            reason = "SFTP cannot be started: " + LibraryError(ssh);
            return false;
        }
        std::string body;
        if (!Send(SftpInitPacket(), reason) || !Receive(body, reason)) {
            reason = "SFTP cannot be started: " + reason;
            return false;
        }
        std::optional<std::vector<SftpExtension>> offered = ParseSftpVersion(body);
        if (!offered) {
            reason = "SFTP cannot be started: the server's first reply is not SFTP's";
            return false;
        }
        extensions = std::move(*offered);
        return true;
    }

    bool Offers(const std::string& name, const std::string& data) const {
        for (const SftpExtension& extension : extensions) {
            if (extension.name == name && extension.data == data) {
                return true;
            }
        }
        return false;
    }

    bool Send(const std::string& packet, std::string& reason) {
        if (ssh_channel_write(channel, packet.data(), static_cast<uint32_t>(packet.size())) !=
            static_cast<int>(packet.size())) {
            reason = "the request could not be sent: " + LibraryError(ssh);
            return false;
        }
        return true;
    }

    /// Reads one packet's body; false when the server closes, fails or stalls first.
    bool Receive(std::string& body, std::string& reason) {
        unsigned char header[4];
        if (!ReadExactly(header, sizeof header, reason)) {
            return false;
        }
        const std::uint32_t length = SftpPacketLength(header);
        if (length == 0 || length > kMostSftpReplyBytes) {
            reason = "the server sent a reply of " + std::to_string(length) + " bytes";
            return false;
        }
        body.assign(length, '\0');
        return ReadExactly(body.data(), length, reason);
    }

    bool ReadExactly(void* buffer, std::uint32_t count, std::string& reason) {
        auto* bytes = static_cast<char*>(buffer);
        std::uint32_t got = 0;
        while (got < count) {
            const int read =
                ssh_channel_read_timeout(channel, bytes + got, count - got, 0, stallMilliseconds);
            if (read > 0) {
                got += static_cast<std::uint32_t>(read);
                continue;
            }
            if (read == SSH_ERROR || ssh_channel_is_eof(channel) != 0) {
                reason = "the connection was closed: " + LibraryError(ssh);
            } else {
                reason = "the server did not answer within " +
                         std::to_string(stallMilliseconds / 1000) + " s";
            }
            return false;
        }
        return true;
    }

    /// Accepts the server only with a host key that known_hosts holds for it; otherwise
    /// `reason` is the one the transfer's own connection gives for that key.
    bool CheckHostKey(const SshSessionLogin& login, std::string& reason) {
        SshHostKeyRecord record;
        record.knownHostsPath = login.knownHostsPath;
        record.knownHostsName = login.knownHostsName;
        std::string blob;
        ssh_key key = nullptr;
        if (ssh_get_server_publickey(ssh, &key) == SSH_OK) {
            char* base64 = nullptr;
            if (ssh_pki_export_pubkey_base64(key, &base64) == SSH_OK && base64 != nullptr &&
                !DecodeBase64(base64, blob)) {
                blob.clear();
            }
            ssh_string_free_char(base64);
            ssh_key_free(key);
        }
        if (JudgeHostKey(&record, blob)) {
            return true;
        }
        FtpFailureFacts facts;
        facts.protocol = "SFTP";
        facts.host = login.host;
        facts.hostAndPort = login.hostAndPort;
        facts.knownHostsPath = login.knownHostsPath;
        if (record.match == SshHostKeyRecord::Match::kUnreadable) {
            facts.hostKeyProblem = record.problem;
        }
        facts.refusedPeer = RefusedHostKeyPeer(record, login.server, login.hostAndPort);
        reason = facts.refusedPeer || !facts.hostKeyProblem.empty()
                     ? DescribeFtpFailure(facts)
                     : "The SSH host key of " + login.hostAndPort +
                           " could not be read; the connection was refused";
        return false;
    }

    /// Logs in as the transfer's connection does; false when no way was accepted.
    bool LogIn(const std::string& password) {
        if (!password.empty()) {
            if (ssh_userauth_password(ssh, nullptr, password.c_str()) == SSH_AUTH_SUCCESS ||
                AnswerPrompts(password)) {
                return true;
            }
        }
        const std::string folder = UserHomeFolder() + "/.ssh/";
        for (const char* name : kSshKeyNames) {
            const std::string path = folder + name;
            if (::access(path.c_str(), R_OK) != 0) {
                continue;
            }
            ssh_key key = nullptr;
            if (ssh_pki_import_privkey_file(path.c_str(), nullptr, nullptr, nullptr, &key) !=
                SSH_OK) {
                continue;  // a key behind a passphrase goes through the agent, if at all
            }
            const int result = ssh_userauth_publickey(ssh, nullptr, key);
            ssh_key_free(key);
            if (result == SSH_AUTH_SUCCESS) {
                return true;
            }
            if (result == SSH_AUTH_ERROR) {
                return false;
            }
        }
        return ssh_userauth_agent(ssh, nullptr) == SSH_AUTH_SUCCESS;
    }

    /// Keyboard-interactive login that answers every hidden prompt with the password.
    bool AnswerPrompts(const std::string& password) {
        int result = ssh_userauth_kbdint(ssh, nullptr, nullptr);
        for (int round = 0; result == SSH_AUTH_INFO && round < kMostPromptRounds; ++round) {
            const int prompts = ssh_userauth_kbdint_getnprompts(ssh);
            for (int i = 0; i < prompts; ++i) {
                char echo = 0;
                ssh_userauth_kbdint_getprompt(ssh, static_cast<unsigned int>(i), &echo);
                ssh_userauth_kbdint_setanswer(ssh, static_cast<unsigned int>(i),
                                              echo != 0 ? "" : password.c_str());
            }
            result = ssh_userauth_kbdint(ssh, nullptr, nullptr);
        }
        return result == SSH_AUTH_SUCCESS;
    }
};

SftpPosixRename::SftpPosixRename() = default;
SftpPosixRename::~SftpPosixRename() = default;

SftpPosixRename::Readiness SftpPosixRename::Prepare(const SshSessionLogin& login,
                                                    const std::string& password,
                                                    std::string& reason) {
    if (kept_ != Readiness::kReady) {
        reason = keptReason_;
        return kept_;
    }
    if (session_ && session_->Connected()) {
        return Readiness::kReady;
    }
    const auto keep = [&](Readiness readiness, std::string why) {
        session_.reset();
        kept_ = readiness;
        keptReason_ = std::move(why);
        reason = keptReason_;
        return readiness;
    };
    static const bool initialised = ssh_init() == SSH_OK;
    if (!initialised) {
        return keep(Readiness::kUnavailable, "the SSH library cannot be initialised");
    }
    BrokenPipeGuard guard;
    session_ = std::make_unique<Session>();
    std::string why;
    if (!session_->Connect(login, why)) {
        return keep(Readiness::kUnavailable, why);
    }
    if (!session_->CheckHostKey(login, why)) {
        return keep(Readiness::kRefusedHost, why);
    }
    if (!session_->LogIn(password)) {
        return keep(Readiness::kUnavailable, "login refused by " + login.host);
    }
    if (!session_->StartSftp(why)) {
        return keep(Readiness::kUnavailable, why);
    }
    if (!session_->Offers(kRequestName, "1")) {
        return keep(Readiness::kNotOffered,
                    std::string("the server does not offer ") + kRequestName);
    }
    return Readiness::kReady;
}

SftpPosixRename::RenameResult SftpPosixRename::Rename(const std::string& from,
                                                      const std::string& to, std::string& reason) {
    if (!session_ || session_->channel == nullptr) {
        reason = "the SFTP session is not open";
        return RenameResult::kNotSent;
    }
    BrokenPipeGuard guard;
    const std::uint32_t id = session_->nextId++;
    if (!session_->Send(SftpPosixRenamePacket(id, from, to), reason)) {
        session_.reset();
        return RenameResult::kNotSent;
    }
    std::string body;
    if (!session_->Receive(body, reason)) {
        session_.reset();
        return RenameResult::kLost;
    }
    const std::optional<SftpStatus> status = ParseSftpStatus(body);
    if (!status || status->id != id) {
        reason = "the server's reply to the rename is not its status";
        session_.reset();
        return RenameResult::kLost;
    }
    if (status->code == 0) {
        return RenameResult::kRenamed;
    }
    reason =
        PrintableName(status->message.empty() ? SftpStatusText(status->code) : status->message);
    return RenameResult::kRefused;
}
