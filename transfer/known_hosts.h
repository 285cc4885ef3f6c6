#pragma once

#include <string>
#include <vector>

/// What a known_hosts file says about the host key a server shows, read as OpenSSH reads it:
/// plain names and patterns ("host", "[host]:port", "*", "?", "!negated", comma lists), hashed
/// names ("|1|salt|hash", HMAC-SHA1 of the name), "@revoked" keys; "@cert-authority" lines and
/// lines that cannot be read are skipped.
struct KnownHostsFinding {
    enum class Verdict {
        kKnown,       ///< an entry for the host holds this key
        kUnknown,     ///< the file holds no entry for the host at all
        kChanged,     ///< the file holds keys for the host, of any type, but not this one
        kRevoked,     ///< an "@revoked" entry for the host holds this key
        kUnreadable,  ///< the file exists but cannot be read: nothing can be decided
    };
    Verdict verdict = Verdict::kUnknown;
    /// The line that decided (1-based): the matching key, the revoked key, or for a changed
    /// key the entry OpenSSH names as offending (one of the shown key's type when there is
    /// one, else the host's first entry); 0 when no line decided.
    int line = 0;
    /// The key type of that line ("ssh-ed25519", "ecdsa-sha2-nistp256", ...).
    std::string lineKeyType;
    /// Why the file cannot be read (kUnreadable only).
    std::string problem;
};

/// One key entry a known_hosts file holds for a host.
struct KnownHostKey {
    int line = 0;
    std::string keyType;
    /// The key as the file writes it: base64 of the public key blob.
    std::string base64;
};

/// Checks the public key `blob` (the SSH wire form a server shows) that the server known in
/// known_hosts as `name` ("host" on port 22, "[host]:port" on any other) presents against the
/// file at `path`. A missing file knows no host.
KnownHostsFinding CheckKnownHostKey(const std::string& path, const std::string& name,
                                    const std::string& blob);

/// The keys, not revoked, that the file at `path` holds for `name`, in file order; empty when
/// there are none or the file cannot be read.
std::vector<KnownHostKey> KnownHostKeys(const std::string& path, const std::string& name);

/// Whether `keyType` is a name an SSH key type may have: [a-z0-9@.-]+.
bool IsSshKeyTypeName(const std::string& keyType);

/// The hashed form of `name` as a known_hosts file stores it, "|1|<salt>|<hash>", with the
/// given 20-byte salt.
std::string HashedKnownHostsName(const std::string& name, const std::string& salt);

/// Whether the known_hosts file at `path` stores its names hashed (it holds a "|1|" entry).
bool KnownHostsFileIsHashed(const std::string& path);
