#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

/// Storage growth shared by the engine's owning buffers (CBuf and CStrBuf).
///
/// Every block comes from realloc and goes back through free, so a block detached from a
/// buffer can be handed to a caller who releases it with free.
namespace regex_growth {

/// The smallest capacity a buffer is given once it has storage.
inline constexpr int kMinimumCapacity = 8;

/// Reports that a buffer cannot get the storage it needs and ends the program: the engine has
/// no way to go on, and going on would corrupt memory.
[[noreturn]] inline void OutOfMemory() {
    std::fputs("Tidewell: out of memory in the regex engine\n", stderr);
    std::abort();
}

/// Capacity after a Push into a full buffer: doubled, but at least the minimum. Counts are
/// ints, so the doubling stops at the largest int; a buffer that already holds that many
/// elements cannot grow.
inline int PushCapacity(int capacity) {
    if (capacity >= INT_MAX) {
        OutOfMemory();
    }
    const std::int64_t doubled = std::int64_t{capacity} * 2;
    if (doubled < kMinimumCapacity) {
        return kMinimumCapacity;
    }
    return doubled > INT_MAX ? INT_MAX : static_cast<int>(doubled);
}

/// Capacity that holds `need` elements for Append and EnsureIndex: the current capacity raised
/// to the minimum, doubled once when that is too small, and otherwise the largest multiple of 8
/// not above need + 11. Capacities stop at the largest int; more than that cannot be held.
inline int CapacityFor(int capacity, std::int64_t need) {
    if (need > INT_MAX) {
        OutOfMemory();
    }
    std::int64_t cap = capacity < kMinimumCapacity ? kMinimumCapacity : capacity;
    if (need > cap) {
        cap *= 2;
    }
    if (need > cap) {
        cap = (need + 11) & ~std::int64_t{7};
    }
    return cap > INT_MAX ? INT_MAX : static_cast<int>(cap);
}

/// Reallocates `block` to hold `capacity` elements. The engine has no way to go on without
/// memory, so a failed allocation ends the program with a message instead of corrupting it.
template <typename T>
T* Reallocate(T* block, int capacity) {
    void* grown = std::realloc(block, static_cast<size_t>(capacity) * sizeof(T));
    if (grown == nullptr) {
        OutOfMemory();
    }
    return static_cast<T*>(grown);
}

}  // namespace regex_growth
