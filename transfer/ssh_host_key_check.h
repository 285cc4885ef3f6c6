#pragma once

#include <curl/curl.h>

#include <optional>
#include <string>

#include "transfer/untrusted_peer.h"

/// What the host key check of an SFTP connection found.
struct SshHostKeyRecord {
    enum class Match {
        kNotChecked,  ///< no key was offered yet
        kKnown,       ///< known_hosts holds this key for the server
        kUnknown,     ///< known_hosts holds no key at all for the server
        kChanged,     ///< known_hosts holds other keys for the server, of any type
        kRevoked,     ///< known_hosts lists this key as revoked for the server
        kUnreadable,  ///< known_hosts exists but cannot be read
    };
    Match match = Match::kNotChecked;
    /// The key's type as OpenSSH names it ("ssh-ed25519", "ecdsa-sha2-nistp256", "ssh-rsa").
    std::string keyType;
    /// OpenSSH's fingerprint of the key: "SHA256:" and the unpadded base64 of its SHA-256.
    std::string fingerprint;
    /// The line that known_hosts takes to trust the key: "[host]:port type base64".
    std::string knownHostsLine;
    /// The known_hosts file the key was checked against.
    std::string knownHostsPath;
    /// How known_hosts names the server: "host" on port 22, "[host]:port" on any other.
    std::string knownHostsName;
    /// The known_hosts line that decided a changed or revoked key (1-based), and its key type.
    int decidingLine = 0;
    std::string decidingKeyType;
    /// Why known_hosts could not be read (kUnreadable).
    std::string problem;
    /// The key type the connection asks the server for: one that known_hosts holds for it, so
    /// that a server with several host keys shows the one that can be checked. Empty when
    /// known_hosts holds none.
    std::string preferredKeyType;
    /// A memory file that tells the transfer library which key type to ask for; -1 when none.
    int preferenceFile = -1;

    SshHostKeyRecord() = default;
    ~SshHostKeyRecord();
    SshHostKeyRecord(const SshHostKeyRecord&) = delete;
    SshHostKeyRecord& operator=(const SshHostKeyRecord&) = delete;

    void Clear() {
        match = Match::kNotChecked;
        keyType.clear();
        fingerprint.clear();
        knownHostsLine.clear();
        decidingLine = 0;
        decidingKeyType.clear();
        problem.clear();
    }
};

/// ~/.ssh/known_hosts of the user ($HOME, else the account's home folder): the file that
/// OpenSSH's ssh and ssh-keyscan fill.
std::string KnownHostsPath();

/// How known_hosts names `host` (without brackets) on `port`.
std::string KnownHostsName(const std::string& host, int port);

/// Judges the host key `blob` (the SSH wire form a server shows) against `record->
/// knownHostsPath` under `record->knownHostsName` (see CheckKnownHostKey), recording the key,
/// its fingerprint and the verdict in `record`. True only when known_hosts holds the key.
bool JudgeHostKey(SshHostKeyRecord* record, const std::string& blob);

/// The server a judged key was refused for (unknown, changed or revoked), as the user is shown
/// it; none when the key was known, not shown, or could not be checked.
std::optional<UntrustedPeer> RefusedHostKeyPeer(const SshHostKeyRecord& record,
                                                const std::string& server,
                                                const std::string& hostAndPort);

/// Makes SFTP connections of `curl` accept only a server whose host key `record->
/// knownHostsPath` holds under `record->knownHostsName` (see CheckKnownHostKey: a key listed
/// as revoked, or a host known with other keys of any type, is refused); every key offered is
/// recorded. When known_hosts holds keys for the server, the connection asks for one of their
/// types first (see StopPreferringKnownKeyType). The record must outlive the handle.
void CheckSshHostKeys(CURL* curl, SshHostKeyRecord* record);

/// Makes the next connection of `curl` take the key type the server itself prefers. A server
/// that does not offer the key type known_hosts holds for it fails before it shows a key; asked
/// again this way, it shows one, which the check then finds changed. False when no type was
/// asked for, so there is nothing to ask again.
bool StopPreferringKnownKeyType(CURL* curl, SshHostKeyRecord* record);

/// Trusts the host key of the known_hosts line `line` ("name type base64", as
/// SshHostKeyRecord::knownHostsLine gives it) by appending it to the known_hosts file at
/// `path`, creating its folder (mode 700) and the file (mode 600) when they are missing. The
/// name is hashed when the file already stores hashed names. A key that the file holds already
/// is not added twice; a line whose key type or key is malformed, or a host the file knows
/// with another key, is refused. Returns empty, or why it was not added.
std::string AddKnownHost(const std::string& path, const std::string& line);
