/*
 * Implements the CStrRef view's comparisons and the storage of the owning CStrBuf buffer. The
 * comparisons share one walk that may fold ASCII letters. Buffer growth follows regex_growth's
 * capacity rules. Every block comes from malloc or realloc and is released with free, so Detach
 * can hand it on.
 */
#include "regex/base/string_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "regex/base/growth.h"

namespace {

/// Folds a to z to A to Z and leaves every other byte alone, as toupper does in the "C"
/// locale; the result never depends on the user's locale.
int FoldCase(signed char character) {
    // Only a to z fold; bytes above 0x7f are negative here and pass through unchanged.
    return character >= 'a' && character <= 'z' ? character - ('a' - 'A') : character;
}

/// The shared comparison walk; `foldCase` decides whether a to z match their capitals.
int CompareWith(const CStrRef& view, const char* text, bool foldCase) {
    // The walk stops at the first differing pair, so a shorter text ends it at its NUL unless the
    // view holds a NUL there too.
    for (int i = 0; i < view.count; ++i) {
        signed char a = static_cast<signed char>(view.data[i]);
        signed char b = static_cast<signed char>(text[i]);
        bool same = foldCase ? FoldCase(a) == FoldCase(b) : a == b;
        if (!same) {
            // The difference is taken from the unfolded bytes: under folding, 'a' against 'B'
            // gives 31, positive though 'A' sorts below 'B'.
            return a - b;
        }
    }
    return 0;
}

}  // namespace

CStrRef::CStrRef(const char* text)
    : data(text), count(text != nullptr ? static_cast<int>(std::strlen(text)) : 0) {}

const char* CStrRef::EmptyText() {
    static const char empty[1] = {'\0'};
    return empty;
}

int CStrRef::Compare(const char* text) const {
    return CompareWith(*this, text, false);
}

int CStrRef::CompareNoCase(const char* text) const {
    return CompareWith(*this, text, true);
}

int CStrRef::CompareNoCase(const CStrRef& other) const {
    // A length mismatch returns 1 whatever the order, so this result only tests equality.
    if (count != other.count) {
        return 1;
    }
    return CompareNoCase(other.CStr());
}

CStrBuf::CStrBuf(const char* source, int length) {
    block = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (block == nullptr) {
        // A failed malloc is retried through Reallocate, which ends the program if that fails too.
        block = regex_growth::Reallocate<char>(nullptr, length + 1);
    }
    if (length > 0) {
        std::memcpy(block, source, static_cast<size_t>(length));
    }
    block[length] = '\0';
    data = block;
    count = length;
    // The NUL takes the last slot, so count stays one below capacity.
    capacity = length + 1;
}

CStrBuf::~CStrBuf() {
    std::free(block);
}

void CStrBuf::Grow(int newCapacity) {
    block = regex_growth::Reallocate(block, newCapacity);
    capacity = newCapacity;
    data = block;
}

void CStrBuf::Append(const char* source, int n, int extra) {
    int cap = regex_growth::CapacityFor(capacity, static_cast<std::int64_t>(count) + n + extra);
    if (cap > capacity) {
        Grow(cap);
    }
    if (n > 0) {
        std::memcpy(block + count, source, static_cast<size_t>(n));
    }
    count += n;
    if (extra > 0) {
        // A NUL is written only when extra > 0; CapacityFor already reserved that slot.
        block[count] = '\0';
    }
}

void CStrBuf::PushChar(char character) {
    if (count >= capacity) {
        Grow(regex_growth::PushCapacity(capacity));
    }
    block[count++] = character;
}

void CStrBuf::EnsureIndex(int index, char fill) {
    // Growth is decided on the wide value, so that no index overflows the count.
    if (std::int64_t{index} + 1 > capacity) {
        Grow(regex_growth::CapacityFor(capacity, std::int64_t{index} + 1));
    }
    const int need = index + 1;
    if (count < need) {
        std::memset(block + count, fill, static_cast<size_t>(need - count));
        count = need;
    }
}

char* CStrBuf::Detach() {
    char* detached = block;
    block = nullptr;
    data = nullptr;
    count = 0;
    capacity = 0;
    return detached;
}

void CStrBuf::Release() {
    // free accepts the null that a never-grown buffer detaches.
    std::free(Detach());
}
