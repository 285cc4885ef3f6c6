/*
 * Hashes bytes with SHA-256 and converts bytes to and from base64 text, using OpenSSL. Whole
 * buffers are hashed in one call, while Sha256Stream keeps an OpenSSL digest context inside its
 * hidden State so pieces can be added one by one and finished once as hex. Both hex paths share
 * HexDigest. DecodeBase64 checks the text itself before OpenSSL decodes it, then drops the bytes
 * that padding added.
 */
#include "transfer/sha256_text.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <new>
#include <vector>

std::string Base64(const void* data, std::size_t size) {
    // Four characters for every three bytes, rounded up, plus one for the terminator
    // EVP_EncodeBlock writes: 32 bytes need 4 * 11 + 1 = 45.
    std::vector<unsigned char> text(4 * ((size + 2) / 3) + 1);
    const int length = EVP_EncodeBlock(text.data(), static_cast<const unsigned char*>(data),
                                       static_cast<int>(size));
    // The returned length leaves out that terminator.
    return std::string(reinterpret_cast<const char*>(text.data()),
                       static_cast<std::size_t>(length));
}

std::string Sha256Base64(const void* data, std::size_t size, bool padded) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(static_cast<const unsigned char*>(data), size, digest);
    std::string text = Base64(digest, sizeof digest);
    // A 32-byte digest encodes to 44 characters ending in one "=", which leaves 43 characters
    // here.
    if (!padded) {
        while (!text.empty() && text.back() == '=') {
            text.pop_back();
        }
    }
    return text;
}

namespace {

std::string HexDigest(const unsigned char (&digest)[SHA256_DIGEST_LENGTH]) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * sizeof digest);
    for (const unsigned char byte : digest) {
        // High nibble first, so the byte 0xa5 becomes "a5".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0f];
    }
    return text;
}

}  // namespace

std::string Sha256Hex(const void* data, std::size_t size) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(static_cast<const unsigned char*>(data), size, digest);
    return HexDigest(digest);
}

struct Sha256Stream::State {
    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> context{EVP_MD_CTX_new()};
};

Sha256Stream::Sha256Stream() : state_(std::make_unique<State>()) {
    // A context that cannot be made or set up is reported as bad_alloc, so a constructed stream
    // always holds a ready context.
    if (!state_->context || EVP_DigestInit_ex(state_->context.get(), EVP_sha256(), nullptr) != 1) {
        throw std::bad_alloc();
    }
}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::Add(const void* data, std::size_t size) {
    EVP_DigestUpdate(state_->context.get(), data, size);
}

std::string Sha256Stream::FinishHex() {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    unsigned int length = 0;
    EVP_DigestFinal_ex(state_->context.get(), digest, &length);
    return HexDigest(digest);
}

bool DecodeBase64(const std::string& base64, std::string& blob) {
    if (base64.size() % 4 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < base64.size(); ++i) {
        const char c = base64[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '+' || c == '/';
        // "=" passes only in the last two places: for 8 characters, i = 6 and 7 satisfy i + 2 >=
        // 8.
        if (!letter && !(c == '=' && i + 2 >= base64.size())) {
            return false;
        }
    }
    // Each group of four characters decodes to at most three bytes.
    blob.assign(base64.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(blob.data()),
                                       reinterpret_cast<const unsigned char*>(base64.data()),
                                       static_cast<int>(base64.size()));
    if (length < 0) {
        return false;
    }
    std::size_t size = static_cast<std::size_t>(length);
    // EVP_DecodeBlock counts padding as zero bytes, so one byte is dropped per trailing "=":
    // "QQ==" gives length 3, trimmed to 1.
    for (std::size_t i = base64.size(); i > 0 && base64[i - 1] == '='; --i) {
        --size;
    }
    blob.resize(size);
    return true;
}
