#pragma once

#include <string>

/// A server whose identity was not accepted: what the user is shown before trusting it, and
/// what trusting it stores.
struct UntrustedPeer {
    enum class Kind {
        kSshHostKey,   ///< an SFTP server's host key, checked against ~/.ssh/known_hosts
        kCertificate,  ///< a TLS certificate, checked against the trust store or a pinned key
    };
    Kind kind = Kind::kCertificate;
    /// True when another key is known or pinned for this server: the server may be an impostor,
    /// and the new key is never trusted by a question.
    bool changed = false;
    /// True for a certificate that failed the trust store's check although the server's
    /// certificate passed it before (`changed` is then true too).
    bool verifiedBefore = false;
    /// True when the host key is one known_hosts lists as revoked (`changed` is then true too).
    bool revoked = false;
    /// For a changed or revoked host key, where known_hosts holds the entry that decided:
    /// "path:line", and that entry's key type.
    std::string knownHostsEntry;
    std::string knownKeyType;
    /// The server field in its canonical form ("sftp://host:22"), which a pin is stored for.
    std::string server;
    /// "host:port" as reasons show it.
    std::string hostAndPort;
    /// "ssh-ed25519" and the like for a host key; "certificate public key" for a certificate.
    std::string keyType;
    /// OpenSSH's "SHA256:<base64>" for a host key; "sha256//<base64>", the SHA-256 of the
    /// certificate's public key, for a certificate.
    std::string fingerprint;
    /// What trusting stores: the known_hosts line for a host key, the pin for a certificate.
    std::string trustEntry;
};
