#pragma once

#include <cstddef>
#include <memory>
#include <string>

/// The SHA-256 of `size` bytes at `data` in base64; without the "=" padding when `padded` is
/// false (OpenSSH's fingerprints), with it otherwise (the transfer library's key pins).
std::string Sha256Base64(const void* data, std::size_t size, bool padded);

/// `size` bytes at `data` in base64 with padding.
std::string Base64(const void* data, std::size_t size);

/// Decodes padded base64 (an SSH key as known_hosts writes it) into `bytes`; false when
/// `base64` is not that.
bool DecodeBase64(const std::string& base64, std::string& bytes);

/// The SHA-256 of `size` bytes at `data` as 64 lower-case hex digits.
std::string Sha256Hex(const void* data, std::size_t size);

/// The SHA-256 of bytes that arrive piece by piece: a page is hashed as it is read, never held
/// whole for it.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void Add(const void* data, std::size_t size);
    /// The digest of everything added, as 64 lower-case hex digits; ends the stream.
    std::string FinishHex();

private:
    struct State;
    std::unique_ptr<State> state_;
};
