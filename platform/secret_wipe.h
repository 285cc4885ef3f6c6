#pragma once

#include <string>

/// Overwrites every byte of `secret` (a password) with NUL, so that the memory about to be
/// released no longer holds it. The length stays.
void WipeSecret(std::string& secret);

/// Overwrites `size` bytes at `data` (a buffer that held a secret) with NUL.
void WipeBytes(void* data, std::size_t size);
