#include "regex/byte_scan.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TIDEWELL_WIDE_SCANS 1
#endif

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

/// Rough share of `byte`, in thousandths, in ordinary text: prose and markup. Used only to
/// choose what to scan for, so a poor guess costs speed, never a match.
double GuessShareOfByte(unsigned char byte) {
    static const char kLetters[] = "etaoinsrhldcumfpgwybvkxjqz";
    static const double kLetterShares[] = {90, 65, 60, 60, 55, 55, 50, 50, 40, 30, 30, 25, 25,
                                           20, 20, 20, 15, 15, 15, 12, 10, 6,  2,  1,  1,  1};
    if (byte == ' ') {
        return 150;
    }
    for (int i = 0; kLetters[i] != '\0'; ++i) {
        if (byte == static_cast<unsigned char>(kLetters[i])) {
            return kLetterShares[i];
        }
    }
    if ((byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) {
        return 3;
    }
    switch (byte) {
        case '\n':
            return 20;
        case '.':
        case ',':
            return 10;
        case '<':
        case '>':
        case '/':
        case '"':
        case '=':
        case '-':
            return 8;
        case '\t':
        case '\r':
        case ':':
        case '_':
        case '\'':
        case '(':
        case ')':
        case ';':
            return 2;
        default:
            break;
    }
    if (byte >= 0x80) {
        return 0.5;  // UTF-8 sequences: common in some texts, absent from others
    }
    return byte < 0x20 ? 0.05 : 1;
}

/// The guesses of every byte, worked out once: compiling reads them for many sets.
const std::array<double, 256>& ByteShares() {
    static const auto kShares = [] {
        std::array<double, 256> shares{};
        for (int b = 0; b < 256; ++b) {
            shares[static_cast<std::size_t>(b)] = GuessShareOfByte(static_cast<unsigned char>(b));
        }
        return shares;
    }();
    return kShares;
}

double ShareOfByte(unsigned char byte) {
    return ByteShares()[byte];
}

/// After this many candidates of the rare byte, a scan that found them on average closer than
/// `kDenseCandidates` bytes apart gives way to the general substring search.
constexpr int kCandidatesBeforeCheck = 16;
constexpr int kDenseCandidates = 64;

#if defined(TIDEWELL_WIDE_SCANS)
/// Whether the processor has 32-byte vectors (AVX2); the program is built for any x86-64, so
/// the wide scans are chosen when it runs.
bool WideScansAvailable() {
    static const bool available = __builtin_cpu_supports("avx2") != 0;
    return available;
}

/// Flags of the 32 bytes at `at` that equal `bytes` once the bits of `mask` are set.
__attribute__((target("avx2"))) inline std::uint32_t EqualFlagsWide(const char* at, __m256i bytes,
                                                                    __m256i mask) {
    const __m256i block =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), mask);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, bytes)));
}

/// The bytes the vector scans test for: up to three compared one by one (a member repeated
/// fills the unused comparisons), or one run of consecutive values from `low` to `low` + `span`.
struct VectorSet {
    bool isRange = false;
    unsigned char few[3] = {};
    unsigned char low = 0;
    unsigned char span = 0;

    VectorSet(int count, const unsigned char* members, bool range, unsigned char rangeLow,
              unsigned char rangeSpan)
        : isRange(range), low(rangeLow), span(rangeSpan) {
        few[0] = members[0];
        few[1] = count > 1 ? members[1] : members[0];
        few[2] = count > 2 ? members[2] : members[0];
    }
};

/// Member flags of the 32 bytes at `at`.
__attribute__((target("avx2"))) inline std::uint32_t SetFlagsWide(const char* at,
                                                                  const VectorSet& set) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    if (set.isRange) {
        // A byte is a member when its distance above the lowest member, wrapping below it, is
        // at most the span: the unsigned minimum with the span then leaves it unchanged.
        const __m256i shifted =
            _mm256_sub_epi8(block, _mm256_set1_epi8(static_cast<char>(set.low)));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
            _mm256_min_epu8(shifted, _mm256_set1_epi8(static_cast<char>(set.span))), shifted)));
    }
    const __m256i hits = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(block, _mm256_set1_epi8(static_cast<char>(set.few[0]))),
                        _mm256_cmpeq_epi8(block, _mm256_set1_epi8(static_cast<char>(set.few[1])))),
        _mm256_cmpeq_epi8(block, _mm256_set1_epi8(static_cast<char>(set.few[2]))));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
}

/// The first member from `from` on, in whole blocks of 32 bytes before `to`; -1 with `from`
/// moved to where the blocks stopped.
__attribute__((target("avx2"))) int FindSetWideForward(const char* text, int& from, int to,
                                                       const VectorSet& set) {
    int i = from;
    for (; i + 32 <= to; i += 32) {
        const std::uint32_t flags = SetFlagsWide(text + i, set);
        if (flags != 0) {
            return i + std::countr_zero(flags);
        }
    }
    from = i;
    return -1;
}

/// The last member before `to`, in whole blocks of 32 bytes from `from` on; -1 with `to` moved
/// to where the blocks stopped.
__attribute__((target("avx2"))) int FindSetWideBackward(const char* text, int from, int& to,
                                                        const VectorSet& set) {
    int i = to;
    for (; i - 32 >= from; i -= 32) {
        const std::uint32_t flags = SetFlagsWide(text + i - 32, set);
        if (flags != 0) {
            return i - 1 - std::countl_zero(flags);
        }
    }
    to = i;
    return -1;
}

/// The first q from `from` on, in whole blocks of 32 before `to`, whose byte is in `low` and
/// whose byte `distance` later is in `high`; -1 with `from` moved to where the blocks stopped.
__attribute__((target("avx2"))) int FindSetPairWideForward(const char* text, int& from, int to,
                                                           int distance, const VectorSet& low,
                                                           const VectorSet& high) {
    int q = from;
    for (; q + 32 <= to; q += 32) {
        const std::uint32_t flags =
            SetFlagsWide(text + q, low) & SetFlagsWide(text + q + distance, high);
        if (flags != 0) {
            return q + std::countr_zero(flags);
        }
    }
    from = q;
    return -1;
}

/// The last such q before `to`, in whole blocks of 32 from `from` on; -1 with `to` moved to
/// where the blocks stopped.
__attribute__((target("avx2"))) int FindSetPairWideBackward(const char* text, int from, int& to,
                                                            int distance, const VectorSet& low,
                                                            const VectorSet& high) {
    int q = to;
    for (; q - 32 >= from; q -= 32) {
        const std::uint32_t flags =
            SetFlagsWide(text + q - 32, low) & SetFlagsWide(text + q - 32 + distance, high);
        if (flags != 0) {
            return q - 1 - std::countl_zero(flags);
        }
    }
    to = q;
    return -1;
}

/// Candidate starts from `from` on, sixty-four at a time, for a literal of `length` bytes whose
/// bytes at `firstAt` and `secondAt` are `first` and `second` (compared with the bits of
/// `firstFold` and `secondFold` set, for letters that may stand in either case); each candidate
/// both fit is handed to `liesAt`. The first candidate it accepts, or -1 with `from` moved to
/// where the blocks stopped.
template <class LiesAt>
__attribute__((target("avx2"))) int FindPairWide(const char* text, int& from, int to, int length,
                                                 int firstAt, char first, char firstFold,
                                                 int secondAt, char second, char secondFold,
                                                 const LiesAt& liesAt) {
    const __m256i firstBytes = _mm256_set1_epi8(first);
    const __m256i secondBytes = _mm256_set1_epi8(second);
    const __m256i firstMask = _mm256_set1_epi8(firstFold);
    const __m256i secondMask = _mm256_set1_epi8(secondFold);
    int start = from;
    // Every candidate of a block lies wholly before `to`, so each byte loaded and compared does.
    for (; start + 63 + length <= to; start += 64) {
        const char* at = text + start;
        const std::uint64_t low = EqualFlagsWide(at + firstAt, firstBytes, firstMask) &
                                  EqualFlagsWide(at + secondAt, secondBytes, secondMask);
        const std::uint64_t high = EqualFlagsWide(at + 32 + firstAt, firstBytes, firstMask) &
                                   EqualFlagsWide(at + 32 + secondAt, secondBytes, secondMask);
        std::uint64_t flags = low | (high << 32);
        while (flags != 0) {
            const int candidate = start + std::countr_zero(flags);
            if (liesAt(candidate)) {
                return candidate;
            }
            flags &= flags - 1;
        }
    }
    from = start;
    return -1;
}
#endif

}  // namespace

double TypicalShare(const CByteSet& set) {
    // The shares of every group of four bytes (0-3, 4-7, ...) for each subset of the group, so
    // that a large set (a word class) is summed four members a step: compiling asks this of
    // set after set.
    static const auto kGroupShares = [] {
        const std::array<double, 256>& shares = ByteShares();
        std::array<std::array<double, 16>, 64> groups{};
        for (int group = 0; group < 64; ++group) {
            for (int subset = 1; subset < 16; ++subset) {
                double share = 0;
                for (int k = 0; k < 4; ++k) {
                    if ((subset >> k & 1) != 0) {
                        share += shares[static_cast<std::size_t>(4 * group + k)];
                    }
                }
                groups[static_cast<std::size_t>(group)][static_cast<std::size_t>(subset)] = share;
            }
        }
        return groups;
    }();
    double share = 0;
    for (int word = 0; word < 4; ++word) {
        for (std::uint64_t bits = set.Word(word); bits != 0;) {
            const int group = std::countr_zero(bits) / 4;
            const auto subset = static_cast<std::size_t>(bits >> (4 * group) & 15);
            share += kGroupShares[static_cast<std::size_t>(16 * word + group)][subset];
            bits &= ~(std::uint64_t{15} << (4 * group));
        }
    }
    return share;
}

void CByteScan::Assign(const CByteSet& set) {
    members.Assign(set);
    count = set.Count();
    set.Members(few, 3);
    const int low = set.Lowest();
    const int high = set.Highest();
    isRange = count > 3 && high - low + 1 == count;
    rangeLow = static_cast<unsigned char>(isRange ? low : 0);
    rangeSpan = static_cast<unsigned char>(isRange ? high - low : 0);
}

int CByteScan::FindForward(const char* text, int from, int to) const {
    if (from >= to || count == 0) {
        return -1;
    }
    if (count == 1) {
        const void* found = std::memchr(text + from, few[0], static_cast<std::size_t>(to - from));
        return found != nullptr ? static_cast<int>(static_cast<const char*>(found) - text) : -1;
    }
    int i = from;
#if defined(TIDEWELL_WIDE_SCANS)
    if (WideScansAvailable() && (count <= 3 || isRange)) {
        const int found =
            FindSetWideForward(text, i, to, VectorSet(count, few, isRange, rangeLow, rangeSpan));
        if (found >= 0) {
            return found;
        }
    }
#endif
#if defined(__SSE2__)
    if (count <= 3) {
        // Sixteen bytes at a time; a member byte repeated fills the unused comparisons.
        const __m128i a = _mm_set1_epi8(static_cast<char>(few[0]));
        const __m128i b = _mm_set1_epi8(static_cast<char>(few[1]));
        const __m128i c = _mm_set1_epi8(static_cast<char>(count > 2 ? few[2] : few[0]));
        for (; i + 16 <= to; i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            const __m128i hits =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, a), _mm_cmpeq_epi8(block, b)),
                             _mm_cmpeq_epi8(block, c));
            const auto flags = static_cast<unsigned>(_mm_movemask_epi8(hits));
            if (flags != 0) {
                return i + std::countr_zero(flags);
            }
        }
    }
    if (isRange) {
        // A byte is a member when its distance above the lowest member, wrapping below it,
        // is at most the span: the unsigned minimum with the span then leaves it unchanged.
        const __m128i low = _mm_set1_epi8(static_cast<char>(rangeLow));
        const __m128i span = _mm_set1_epi8(static_cast<char>(rangeSpan));
        for (; i + 16 <= to; i += 16) {
            const __m128i block =
                _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)), low);
            const auto flags = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, span), block)));
            if (flags != 0) {
                return i + std::countr_zero(flags);
            }
        }
    }
#endif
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
    if (from >= to || count == 0) {
        return -1;
    }
    if (count == 1) {
        const void* found = memrchr(text + from, few[0], static_cast<std::size_t>(to - from));
        return found != nullptr ? static_cast<int>(static_cast<const char*>(found) - text) : -1;
    }
    int i = to;
#if defined(TIDEWELL_WIDE_SCANS)
    if (WideScansAvailable() && (count <= 3 || isRange)) {
        const int found =
            FindSetWideBackward(text, from, i, VectorSet(count, few, isRange, rangeLow, rangeSpan));
        if (found >= 0) {
            return found;
        }
    }
#endif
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

void CBytePairScan::Assign(const CByteSet& lowSet, const CByteSet& highSet, int gap) {
    low.Assign(lowSet);
    high.Assign(highSet);
    distance = gap;
}

int CBytePairScan::FindForward(const char* text, int from, int to) const {
    int q = from;
#if defined(TIDEWELL_WIDE_SCANS)
    if (WideScansAvailable() && low.VectorTestable() && high.VectorTestable()) {
        const VectorSet lowVector(low.count, low.few, low.isRange, low.rangeLow, low.rangeSpan);
        const VectorSet highVector(high.count, high.few, high.isRange, high.rangeLow,
                                   high.rangeSpan);
        const int found = FindSetPairWideForward(text, q, to, distance, lowVector, highVector);
        if (found >= 0) {
            return found;
        }
    }
#endif
    for (; q < to; ++q) {
        if (LiesAt(text, q)) {
            return q;
        }
    }
    return -1;
}

int CBytePairScan::FindBackward(const char* text, int from, int to) const {
    int q = to;
#if defined(TIDEWELL_WIDE_SCANS)
    if (WideScansAvailable() && low.VectorTestable() && high.VectorTestable()) {
        const VectorSet lowVector(low.count, low.few, low.isRange, low.rangeLow, low.rangeSpan);
        const VectorSet highVector(high.count, high.few, high.isRange, high.rangeLow,
                                   high.rangeSpan);
        const int found = FindSetPairWideBackward(text, from, q, distance, lowVector, highVector);
        if (found >= 0) {
            return found;
        }
    }
#endif
    while (q > from) {
        --q;
        if (LiesAt(text, q)) {
            return q;
        }
    }
    return -1;
}

void CLiteralScan::Assign(const std::string& bytes, const std::string& folds) {
    literal = bytes;
    fold = folds;
    fold.resize(literal.size(), 0);
    anyFold = false;
    for (const char flag : fold) {
        anyFold = anyFold || flag != 0;
    }
    // The share of each offset's byte, counting both cases where either may stand.
    auto share = [this](int at) {
        const auto byte = static_cast<unsigned char>(literal[static_cast<std::size_t>(at)]);
        if (fold[static_cast<std::size_t>(at)] == 0) {
            return ShareOfByte(byte);
        }
        return ShareOfByte(byte) + ShareOfByte(static_cast<unsigned char>(byte ^ 0x20));
    };
    rareAt = 0;
    for (int i = 1; i < static_cast<int>(literal.size()); ++i) {
        if (share(i) < share(rareAt)) {
            rareAt = i;
        }
    }
    pairAt = rareAt;
    for (int i = 0; i < static_cast<int>(literal.size()); ++i) {
        if (i != rareAt && (pairAt == rareAt || share(i) < share(pairAt))) {
            pairAt = i;
        }
    }
    CByteSet rare;
    if (literal.empty() && rareScan.Count() == 0) {
        return;  // nothing to scan for, as before
    }
    if (!literal.empty()) {
        const auto byte = static_cast<unsigned char>(literal[static_cast<std::size_t>(rareAt)]);
        rare.Add(byte);
        if (fold[static_cast<std::size_t>(rareAt)] != 0) {
            rare.Add(static_cast<unsigned char>(byte ^ 0x20));
        }
    }
    rareScan.Assign(rare);
}

bool CLiteralScan::LiesAt(const char* at) const {
    if (!anyFold) {
        return std::memcmp(at, literal.data(), literal.size()) == 0;
    }
    for (std::size_t i = 0; i < literal.size(); ++i) {
        const char c = fold[i] != 0 ? static_cast<char>(at[i] | 0x20) : at[i];
        if (c != literal[i]) {
            return false;
        }
    }
    return true;
}

int CLiteralScan::FindRareForward(const char* text, int from, int to) const {
    if (anyFold) {
        return rareScan.FindForward(text, from, to);
    }
    const void* found = std::memchr(
        text + from, static_cast<unsigned char>(literal[static_cast<std::size_t>(rareAt)]),
        static_cast<std::size_t>(to - from));
    return found != nullptr ? static_cast<int>(static_cast<const char*>(found) - text) : -1;
}

int CLiteralScan::FindRareBackward(const char* text, int from, int to) const {
    if (anyFold) {
        return rareScan.FindBackward(text, from, to);
    }
    const void* found =
        memrchr(text + from, static_cast<unsigned char>(literal[static_cast<std::size_t>(rareAt)]),
                static_cast<std::size_t>(to - from));
    return found != nullptr ? static_cast<int>(static_cast<const char*>(found) - text) : -1;
}

int CLiteralScan::FindPairForward(const char* text, int& from, int to) const {
#if defined(__SSE2__)
    const int length = static_cast<int>(literal.size());
#if defined(TIDEWELL_WIDE_SCANS)
    if (WideScansAvailable()) {
        auto foldBit = [this](int at) {
            return static_cast<char>(fold[static_cast<std::size_t>(at)] != 0 ? 0x20 : 0);
        };
        const int found = FindPairWide(
            text, from, to, length, rareAt, literal[static_cast<std::size_t>(rareAt)],
            foldBit(rareAt), pairAt, literal[static_cast<std::size_t>(pairAt)], foldBit(pairAt),
            [this, text](int candidate) { return LiesAt(text + candidate); });
        if (found >= 0) {
            return found;
        }
    }
#endif
    // A byte that may stand in either case is compared with its lower-case bit set: for a
    // lower-case letter that matches exactly the letter in both cases.
    auto pattern = [this](int at, __m128i& mask) {
        const auto index = static_cast<std::size_t>(at);
        mask = _mm_set1_epi8(static_cast<char>(fold[index] != 0 ? 0x20 : 0));
        return _mm_set1_epi8(literal[index]);
    };
    __m128i firstFold;
    __m128i secondFold;
    const __m128i first = pattern(rareAt, firstFold);
    const __m128i second = pattern(pairAt, secondFold);
    int start = from;
    // Every candidate of a block lies wholly before `to`, so each byte loaded and compared does.
    for (; start + 15 + length <= to; start += 16) {
        const __m128i a = _mm_or_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + start + rareAt)), firstFold);
        const __m128i b = _mm_or_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + start + pairAt)), secondFold);
        auto flags = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
        while (flags != 0) {
            const int candidate = start + std::countr_zero(flags);
            if (LiesAt(text + candidate)) {
                return candidate;
            }
            flags &= flags - 1;
        }
    }
    from = start;
#else
    (void)text;
    (void)from;
    (void)to;
#endif
    return -1;
}

int CLiteralScan::FindForward(const char* text, int from, int to) const {
    const int length = static_cast<int>(literal.size());
    if (length == 0 || (length == 1 && !anyFold)) {
        return FindLiteralForward(text, from, to, literal.data(), length);
    }
    if (length >= 2) {
        const int found = FindPairForward(text, from, to);
        if (found >= 0) {
            return found;
        }
    }
    // Candidate starts run from `start`; the rare byte of the last one lies at to - length.
    int start = from;
    int candidates = 0;
    while (to - start >= length) {
        const int hit = FindRareForward(text, start + rareAt, to - length + rareAt + 1);
        if (hit < 0) {
            return -1;
        }
        const int candidate = hit - rareAt;
        if (LiesAt(text + candidate)) {
            return candidate;
        }
        start = candidate + 1;
        if (!anyFold && ++candidates == kCandidatesBeforeCheck &&
            start - from < kCandidatesBeforeCheck * kDenseCandidates) {
            return FindLiteralForward(text, start, to, literal.data(), length);
        }
    }
    return -1;
}

int CLiteralScan::FindBackward(const char* text, int from, int to) const {
    const int length = static_cast<int>(literal.size());
    if (length == 0 || (length == 1 && !anyFold)) {
        return FindLiteralBackward(text, from, to, literal.data(), length);
    }
    // Candidate ends run down from `end`; the rare byte of the first one lies at from + rareAt.
    int end = to;
    int candidates = 0;
    while (end - from >= length) {
        const int hit = FindRareBackward(text, from + rareAt, end - length + rareAt + 1);
        if (hit < 0) {
            return -1;
        }
        const int candidate = hit - rareAt;
        if (LiesAt(text + candidate)) {
            return candidate + length;
        }
        end = candidate + length - 1;
        if (!anyFold && ++candidates == kCandidatesBeforeCheck &&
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
