#pragma once

#include <curl/curl.h>

#include <string>

/// What the last TLS handshake of a connection showed of the server's certificate, so that a
/// refused certificate can be named to the user by its fingerprint.
struct TlsPeerRecord {
    /// "sha256//<base64>": the SHA-256 of the server certificate's public key (its
    /// SubjectPublicKeyInfo), the form the transfer library pins keys in; empty before a
    /// handshake.
    std::string publicKeyPin;
    /// Why the certificate chain was not trusted, in the TLS library's words; empty when it was.
    std::string chainProblem;

    void Clear() {
        publicKeyPin.clear();
        chainProblem.clear();
    }
};

/// Makes every TLS handshake of `curl` record the server's certificate into `record`, which
/// must outlive the handle; the handshake's own checks are left as they are. Returns false when
/// the transfer library's TLS backend does not let the certificate be seen.
bool WatchTlsPeer(CURL* curl, TlsPeerRecord* record);
