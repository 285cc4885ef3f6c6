#include "regex/literal_set_scan.h"

#include <algorithm>
#include <cstring>

namespace {

/// Share of ordinary text (in thousandths, see `TypicalShare`) under which scanning for the
/// first bytes before testing the pairs pays.
constexpr double kRareFirstBytes = 60;

void SetBit(std::vector<std::uint64_t>& table, unsigned pair) {
    table[pair >> 6] |= std::uint64_t{1} << (pair & 63);
}

}  // namespace

bool CLiteralSetScan::Assign(const std::vector<std::string>& given) {
    literals.clear();
    leadPairs.clear();
    latePairs.clear();
    shifts.clear();
    scanFirstBytes = false;
    if (given.empty() || static_cast<int>(given.size()) > kMostLiterals) {
        return false;
    }
    std::vector<std::string> sorted = given;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // A literal that begins with a kept one adds no start: sorted order puts the shorter first.
    std::vector<std::string> kept;
    for (const std::string& literal : sorted) {
        if (literal.size() < 2) {
            return false;
        }
        const bool covered =
            !kept.empty() && literal.compare(0, kept.back().size(), kept.back()) == 0;
        if (!covered) {
            kept.push_back(literal);
        }
    }
    shortest = static_cast<int>(kept.front().size());
    for (const std::string& literal : kept) {
        shortest = std::min(shortest, static_cast<int>(literal.size()));
    }
    // The window every literal fills from its start; the shifts must fit in a byte.
    lateAt = std::min(shortest, 200) - 2;
    CByteSet first;
    bool asciiFirst = true;
    for (const std::string& literal : kept) {
        const auto lead = static_cast<unsigned char>(literal[0]);
        first.Add(lead);
        asciiFirst = asciiFirst && lead < 0x80;
    }
    firstBytes.Assign(first);
    // Non-ASCII lead bytes begin most characters of the texts written in those scripts, however
    // rare they are in English.
    scanFirstBytes =
        asciiFirst && firstBytes.VectorTestable() && TypicalShare(first) < kRareFirstBytes;
    leadPairs.assign(65536 / 64, 0);
    latePairs.assign(65536 / 64, 0);
    // The shifts serve the scan that does not look for the first bytes; they are the largest
    // table, so a set scanned by its first bytes goes without them.
    if (!scanFirstBytes) {
        shifts.assign(65536, static_cast<std::uint8_t>(lateAt + 1));
    }
    for (const std::string& literal : kept) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(literal.data());
        SetBit(leadPairs, PairAt(bytes));
        SetBit(latePairs, PairAt(bytes + lateAt));
        for (int j = 0; j <= lateAt && !scanFirstBytes; ++j) {
            std::uint8_t& shift = shifts[PairAt(bytes + j)];
            shift = std::min(shift, static_cast<std::uint8_t>(lateAt - j));
        }
    }
    literals = std::move(kept);
    return true;
}

bool CLiteralSetScan::AnyLiesAt(const char* at, int room) const {
    for (const std::string& literal : literals) {
        const int size = static_cast<int>(literal.size());
        if (size <= room && std::memcmp(at, literal.data(), static_cast<std::size_t>(size)) == 0) {
            return true;
        }
    }
    return false;
}

int CLiteralSetScan::FindForward(const char* text, int from, int to) const {
    if (literals.empty()) {
        return -1;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // The last start where the shortest literal still fits.
    const int last = to - shortest;
    int at = from < 0 ? 0 : from;
    while (at <= last) {
        if (scanFirstBytes) {
            at = firstBytes.FindForward(text, at, last + 1);
            if (at < 0) {
                return -1;
            }
        } else {
            // A start inside the skipped bytes would put the pair at the window's end within
            // some literal closer to its end than the shift allows.
            const int shift = shifts[PairAt(bytes + at + lateAt)];
            if (shift > 0) {
                at += shift;
                continue;
            }
        }
        if (Has(leadPairs, PairAt(bytes + at)) && Has(latePairs, PairAt(bytes + at + lateAt)) &&
            AnyLiesAt(text + at, to - at)) {
            return at;
        }
        ++at;
    }
    return -1;
}
