#pragma once

#include <cstddef>
#include <string>

/// The SHA-256 of `size` bytes at `data` in base64; without the "=" padding when `padded` is
/// false (OpenSSH's fingerprints), with it otherwise (the transfer library's key pins).
std::string Sha256Base64(const void* data, std::size_t size, bool padded);

/// `size` bytes at `data` in base64 with padding.
std::string Base64(const void* data, std::size_t size);

/// The SHA-256 of `size` bytes at `data` as 64 lower-case hex digits.
std::string Sha256Hex(const void* data, std::size_t size);
