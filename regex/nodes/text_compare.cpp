#include "regex/nodes/text_compare.h"

#include <array>
#include <cstring>

namespace {

/// Each byte's case fold: the letters A to Z map to a to z, every other byte to itself.
constexpr std::array<unsigned char, 256> MakeFoldTable() {
    std::array<unsigned char, 256> fold{};
    for (int b = 0; b < 256; ++b) {
        fold[static_cast<std::size_t>(b)] =
            static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
    }
    return fold;
}

constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

}  // namespace

bool EqualText(const char* a, const char* b, int count, int ignoreCase) {
    if (count <= 0) {
        return true;
    }
    if (!ignoreCase) {
        return std::memcmp(a, b, static_cast<std::size_t>(count)) == 0;
    }
    const auto* left = reinterpret_cast<const unsigned char*>(a);
    const auto* right = reinterpret_cast<const unsigned char*>(b);
    for (int i = 0; i < count; ++i) {
        if (kFold[left[i]] != kFold[right[i]]) {
            return false;
        }
    }
    return true;
}
