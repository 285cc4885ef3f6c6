/*
 * Fills a buffer with bytes that step by 7 and shift by one every 256 bytes, then zeroes bytes 100
 * to 115 when the buffer is long enough to hold them.
 */
#include "support/transfer_test_data.h"

std::string EveryByteValue(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 256) % 256);
    }
    if (size >= 116) {
        bytes.replace(100, 16, 16, '\0');
    }
    return bytes;
}
