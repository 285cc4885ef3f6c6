#include "regex/byte_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

/// The high bit of every zero byte of `word`. The lowest flagged byte is always a true zero
/// byte; flags above a zero byte may be false (the subtraction borrows into them).
std::uint64_t ZeroBytes(std::uint64_t word) {
    return (word - kLowBits) & ~word & kHighBits;
}

/// Flags of the bytes of `word` that equal one of the first `count` bytes of `few`.
std::uint64_t EqualBytes(std::uint64_t word, const unsigned char* few, int count) {
    std::uint64_t flags = ZeroBytes(word ^ (kLowBits * few[0]));
    if (count > 1) {
        flags |= ZeroBytes(word ^ (kLowBits * few[1]));
    }
    if (count > 2) {
        flags |= ZeroBytes(word ^ (kLowBits * few[2]));
    }
    return flags;
}

std::uint64_t LoadWord(const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

/// The word-at-a-time scans read the first byte of the text as the lowest byte of a word.
constexpr bool kWordScan = std::endian::native == std::endian::little;

}  // namespace

void CByteScan::Assign(const CByteSet& set) {
    members = set;
    count = set.Count();
    set.Members(few, 3);
}

int CByteScan::FindForward(const char* text, int from, int to) const {
    if (from >= to) {
        return -1;
    }
    if (count == 1) {
        const void* found = std::memchr(text + from, few[0], static_cast<std::size_t>(to - from));
        return found != nullptr ? static_cast<int>(static_cast<const char*>(found) - text) : -1;
    }
    int i = from;
    if (kWordScan && count <= 3) {
        for (; i + 8 <= to; i += 8) {
            const std::uint64_t flags = EqualBytes(LoadWord(text + i), few, count);
            if (flags != 0) {
                return i + std::countr_zero(flags) / 8;
            }
        }
    } else {
        for (; i + 4 <= to; i += 4) {
            if (members.Contains(text[i]) || members.Contains(text[i + 1]) ||
                members.Contains(text[i + 2]) || members.Contains(text[i + 3])) {
                break;
            }
        }
    }
    for (; i < to; ++i) {
        if (members.Contains(text[i])) {
            return i;
        }
    }
    return -1;
}

int CByteScan::FindBackward(const char* text, int from, int to) const {
    if (from >= to) {
        return -1;
    }
    if (count == 1) {
        const void* found = memrchr(text + from, few[0], static_cast<std::size_t>(to - from));
        return found != nullptr ? static_cast<int>(static_cast<const char*>(found) - text) : -1;
    }
    int i = to;
    for (;;) {
        // Skip whole blocks that hold no member; a block with a flag is checked byte by byte,
        // since the flags above a true one may be false.
        if (kWordScan && count <= 3) {
            while (i - 8 >= from && EqualBytes(LoadWord(text + i - 8), few, count) == 0) {
                i -= 8;
            }
        } else {
            while (i - 4 >= from && !members.Contains(text[i - 1]) &&
                   !members.Contains(text[i - 2]) && !members.Contains(text[i - 3]) &&
                   !members.Contains(text[i - 4])) {
                i -= 4;
            }
        }
        const int blockStart = i - 8 >= from ? i - 8 : from;
        for (; i > blockStart; --i) {
            if (members.Contains(text[i - 1])) {
                return i - 1;
            }
        }
        if (i <= from) {
            return -1;
        }
    }
}

int FindLiteralForward(const char* text, int from, int to, const char* literal, int length) {
    if (length <= 0) {
        return from <= to ? from : -1;
    }
    if (to - from < length) {
        return -1;
    }
    const void* found = memmem(text + from, static_cast<std::size_t>(to - from), literal,
                               static_cast<std::size_t>(length));
    return found != nullptr ? static_cast<int>(static_cast<const char*>(found) - text) : -1;
}

int FindLiteralBackward(const char* text, int from, int to, const char* literal, int length) {
    if (length <= 0) {
        return from <= to ? to : -1;
    }
    const auto last = static_cast<unsigned char>(literal[length - 1]);
    // `end` is one past the last byte of a candidate occurrence.
    int end = to;
    while (end - from >= length) {
        const void* found = memrchr(text + from + length - 1, last,
                                    static_cast<std::size_t>(end - from - length + 1));
        if (found == nullptr) {
            return -1;
        }
        const int lastAt = static_cast<int>(static_cast<const char*>(found) - text);
        if (std::memcmp(text + lastAt + 1 - length, literal, static_cast<std::size_t>(length)) ==
            0) {
            return lastAt + 1;
        }
        end = lastAt;
    }
    return -1;
}
