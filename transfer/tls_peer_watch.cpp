#include "transfer/tls_peer_watch.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>

#include "transfer/sha256_text.h"

namespace {

/// The index under which each TLS context of a watched handle keeps its record.
int RecordIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

/// "sha256//<base64>" of the certificate's public key, or empty when it cannot be encoded.
std::string PublicKeyPin(X509* certificate) {
    EVP_PKEY* key = X509_get0_pubkey(certificate);
    if (key == nullptr) {
        return "";
    }
    unsigned char* encoded = nullptr;
    const int length = i2d_PUBKEY(key, &encoded);
    if (length <= 0) {
        return "";
    }
    std::string pin = "sha256//" + Sha256Base64(encoded, static_cast<std::size_t>(length), true);
    OPENSSL_free(encoded);
    return pin;
}

/// Called by the TLS library for each certificate of the chain it checks; records the server's
/// own certificate and the first problem, and keeps the library's verdict.
int RecordingVerify(int verdict, X509_STORE_CTX* store) {
    SSL* ssl =
        static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    if (ssl == nullptr) {
        return verdict;
    }
    auto* record =
        static_cast<TlsPeerRecord*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), RecordIndex()));
    if (record == nullptr) {
        return verdict;
    }
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (leaf != nullptr && record->publicKeyPin.empty()) {
        record->publicKeyPin = PublicKeyPin(leaf);
    }
    if (verdict == 0 && record->chainProblem.empty()) {
        record->chainProblem = X509_verify_cert_error_string(X509_STORE_CTX_get_error(store));
    }
    return verdict;
}

/// Called by the transfer library with each new TLS context, before its connection starts.
CURLcode OnTlsContext(CURL*, void* context, void* record) {
    SSL_CTX* tls = static_cast<SSL_CTX*>(context);
    SSL_CTX_set_ex_data(tls, RecordIndex(), record);
    SSL_CTX_set_verify(tls, SSL_CTX_get_verify_mode(tls), RecordingVerify);
    return CURLE_OK;
}

}  // namespace

bool WatchTlsPeer(CURL* curl, TlsPeerRecord* record) {
    // The context function hands over an OpenSSL context only with the OpenSSL backend.
    const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
    if (version->ssl_version == nullptr ||
        std::string(version->ssl_version).rfind("OpenSSL", 0) != 0) {
        return false;
    }
    return curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, OnTlsContext) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, record) == CURLE_OK;
}
