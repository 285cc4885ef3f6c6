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

/// How common `byte` is in ordinary text, prose and markup (higher: more common). Only the
/// order matters: the literal scan looks for the literal's least common byte.
int Commonness(unsigned char byte) {
    static const char kLettersByUse[] = "etaoinsrhldcumfpgwybvkxjqz";
    if (byte == ' ') {
        return 255;
    }
    for (int i = 0; kLettersByUse[i] != '\0'; ++i) {
        if (byte == static_cast<unsigned char>(kLettersByUse[i])) {
            return 245 - 3 * i;
        }
    }
    if (byte >= 'A' && byte <= 'Z') {
        return 140;
    }
    if (byte >= '0' && byte <= '9') {
        return 150;
    }
    switch (byte) {
        case '\n':
            return 190;
        case '.':
        case ',':
            return 175;
        case '<':
        case '>':
        case '/':
        case '"':
        case '=':
        case '-':
            return 165;
        case '\t':
        case '\r':
        case ':':
        case '_':
        case '\'':
        case '(':
        case ')':
        case ';':
            return 130;
        default:
            break;
    }
    if (byte >= 0x80) {
        return 80;  // UTF-8 sequences: common in some texts, absent from others
    }
    return byte < 0x20 ? 20 : 110;
}

/// After this many candidates of the rare byte, a scan that found them on average closer than
/// `kDenseCandidates` bytes apart gives way to the general substring search.
constexpr int kCandidatesBeforeCheck = 16;
constexpr int kDenseCandidates = 64;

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

void CLiteralScan::Assign(const std::string& bytes) {
    literal = bytes;
    rareAt = 0;
    for (int i = 1; i < static_cast<int>(literal.size()); ++i) {
        if (Commonness(static_cast<unsigned char>(literal[static_cast<std::size_t>(i)])) <
            Commonness(static_cast<unsigned char>(literal[static_cast<std::size_t>(rareAt)]))) {
            rareAt = i;
        }
    }
}

int CLiteralScan::FindForward(const char* text, int from, int to) const {
    const int length = static_cast<int>(literal.size());
    if (length <= 1) {
        return FindLiteralForward(text, from, to, literal.data(), length);
    }
    const auto rare = static_cast<unsigned char>(literal[static_cast<std::size_t>(rareAt)]);
    // Candidate starts run from `start`; the rare byte of the last one lies at to - length.
    int start = from;
    int candidates = 0;
    while (to - start >= length) {
        const int searchFrom = start + rareAt;
        const void* found =
            std::memchr(text + searchFrom, rare,
                        static_cast<std::size_t>(to - length + rareAt + 1 - searchFrom));
        if (found == nullptr) {
            return -1;
        }
        const int candidate = static_cast<int>(static_cast<const char*>(found) - text) - rareAt;
        if (std::memcmp(text + candidate, literal.data(), static_cast<std::size_t>(length)) == 0) {
            return candidate;
        }
        start = candidate + 1;
        if (++candidates == kCandidatesBeforeCheck &&
            start - from < kCandidatesBeforeCheck * kDenseCandidates) {
            return FindLiteralForward(text, start, to, literal.data(), length);
        }
    }
    return -1;
}

int CLiteralScan::FindBackward(const char* text, int from, int to) const {
    const int length = static_cast<int>(literal.size());
    if (length <= 1) {
        return FindLiteralBackward(text, from, to, literal.data(), length);
    }
    const auto rare = static_cast<unsigned char>(literal[static_cast<std::size_t>(rareAt)]);
    // Candidate ends run down from `end`; the rare byte of the first one lies at from + rareAt.
    int end = to;
    int candidates = 0;
    while (end - from >= length) {
        const int searchFrom = from + rareAt;
        const int searchTo = end - length + rareAt + 1;
        const void* found =
            memrchr(text + searchFrom, rare, static_cast<std::size_t>(searchTo - searchFrom));
        if (found == nullptr) {
            return -1;
        }
        const int candidate = static_cast<int>(static_cast<const char*>(found) - text) - rareAt;
        if (std::memcmp(text + candidate, literal.data(), static_cast<std::size_t>(length)) == 0) {
            return candidate + length;
        }
        end = candidate + length - 1;
        if (++candidates == kCandidatesBeforeCheck &&
            to - end < kCandidatesBeforeCheck * kDenseCandidates) {
            return FindLiteralBackward(text, from, end, literal.data(), length);
        }
    }
    return -1;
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
