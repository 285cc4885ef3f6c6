#pragma once

#include <curl/curl.h>

#include <string>

/// What the host key check of an SFTP connection found.
struct SshHostKeyRecord {
    enum class Match {
        kNotChecked,  ///< no key was offered yet
        kKnown,       ///< known_hosts holds this key for the server
        kUnknown,     ///< known_hosts holds no key of this type for the server
        kChanged,     ///< known_hosts holds another key of this type for the server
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

    void Clear() {
        match = Match::kNotChecked;
        keyType.clear();
        fingerprint.clear();
        knownHostsLine.clear();
    }
};

/// ~/.ssh/known_hosts of the user ($HOME, else the account's home folder): the file that
/// OpenSSH's ssh and ssh-keyscan fill.
std::string KnownHostsPath();

/// How known_hosts names `host` (without brackets) on `port`.
std::string KnownHostsName(const std::string& host, int port);

/// Makes SFTP connections of `curl` accept only a server whose host key `record->
/// knownHostsPath` holds under `record->knownHostsName`; every key offered is recorded. The
/// record must outlive the handle.
void CheckSshHostKeys(CURL* curl, SshHostKeyRecord* record);

/// Appends `line` to the known_hosts file at `path`, creating its folder (mode 700) and the
/// file (mode 600) when they are missing. Returns empty, or why it could not be written.
std::string AddKnownHost(const std::string& path, const std::string& line);
