#pragma once

#include <cstdio>
#include <cstdlib>

/// Storage growth shared by the engine's owning buffers (CBuf and CStrBuf).
///
/// Every block comes from realloc and goes back through free, so a block detached from a
/// buffer can be handed to a caller who releases it with free.
namespace regex_growth {

/// The smallest capacity a buffer is given once it has storage.
inline constexpr int kMinimumCapacity = 8;

/// Capacity after a Push into a full buffer: doubled, but at least the minimum.
inline int PushCapacity(int capacity) {
    return capacity * 2 < kMinimumCapacity ? kMinimumCapacity : capacity * 2;
}

/// Capacity that holds `need` elements for Append and EnsureIndex: the current capacity raised
/// to the minimum, doubled once when that is too small, and otherwise the largest multiple of 8
/// not above need + 11.
inline int CapacityFor(int capacity, int need) {
    int cap = capacity < kMinimumCapacity ? kMinimumCapacity : capacity;
    if (need > cap) {
        cap *= 2;
    }
    if (need > cap) {
        cap = (need + 11) & ~7;
    }
    return cap;
}

/// Reallocates `block` to hold `capacity` elements. The engine has no way to go on without
/// memory, so a failed allocation ends the program with a message instead of corrupting it.
template <typename T>
T* Reallocate(T* block, int capacity) {
    void* grown = std::realloc(block, static_cast<size_t>(capacity) * sizeof(T));
    if (grown == nullptr) {
        std::fputs("Tidewell: out of memory in the regex engine\n", stderr);
        std::abort();
    }
    return static_cast<T*>(grown);
}

}  // namespace regex_growth
