#include "regex/nodes/text_compare.h"

#include <cstring>

namespace {

/// Upper case of the letters a to z; every other byte unchanged.
char FoldCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool EqualText(const char* a, const char* b, int count, int ignoreCase) {
    if (count <= 0) {
        return true;
    }
    if (!ignoreCase) {
        return std::memcmp(a, b, static_cast<std::size_t>(count)) == 0;
    }
    for (int i = 0; i < count; ++i) {
        if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i])) {
            return false;
        }
    }
    return true;
}
