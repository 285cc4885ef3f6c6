#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "regex/base/growth.h"

/// A non-owning view of a run of elements: a pointer and a count.
template <typename T>
class CBufRef {
public:
    CBufRef() = default;
    CBufRef(T* elements, int elementCount) : data(elements), count(elementCount) {}
    virtual ~CBufRef() = default;

    int Count() const { return count; }

    /// The element at `index`, or `fallback` when the index lies outside 0 .. count - 1.
    T GetAt(int index, T fallback) const {
        return index >= 0 && index < count ? data[index] : fallback;
    }

    /// First element; may point into memory the view does not own; null when empty.
    T* data = nullptr;
    /// Number of elements.
    int count = 0;
};

/// A growable array that owns its storage (from realloc, released with free).
///
/// The block never shrinks: truncation keeps it, so a buffer that is emptied and refilled
/// allocates only while it is still growing. Buffers are never copied.
template <typename T>
class CBuf : public CBufRef<T> {
public:
    CBuf() = default;
    CBuf(const CBuf&) = delete;
    CBuf& operator=(const CBuf&) = delete;
    ~CBuf() override { std::free(block); }

    /// The owned block, or a pointer to a shared zero element when there is none; never null.
    /// Callers write only through ItemPtr, never through the sentinel.
    T* Data() { return block != nullptr ? block : ZeroElement(); }
    const T* Data() const { return block != nullptr ? block : ZeroElement(); }

    /// Pointer to element `index`; the caller guarantees 0 <= index < count.
    T* ItemPtr(int index) { return block + index; }
    const T* ItemPtr(int index) const { return block + index; }

    void Push(T element) {
        if (this->count >= capacity) {
            Grow(regex_growth::PushCapacity(capacity));
        }
        block[this->count++] = element;
    }

    /// Removes the last element into `out` and returns 1; returns 0 and leaves `out` alone
    /// when the buffer is empty.
    int Pop(T& out) {
        if (this->count <= 0) {
            return 0;
        }
        out = block[--this->count];
        return 1;
    }

    /// Appends `n` elements from `source`. With `extra` > 0, room for `extra` more elements is
    /// reserved and the element just past the new end is set to zero (it is not counted).
    void Append(const T* source, int n, int extra) {
        int cap =
            regex_growth::CapacityFor(capacity, static_cast<std::int64_t>(this->count) + n + extra);
        if (cap > capacity) {
            Grow(cap);
        }
        if (n > 0) {
            std::memcpy(static_cast<void*>(block + this->count), source,
                        static_cast<size_t>(n) * sizeof(T));
        }
        this->count += n;
        if (extra > 0) {
            std::memset(static_cast<void*>(block + this->count), 0, sizeof(T));
        }
    }

    void Add(T element, int extra) { Append(&element, 1, extra); }

    /// Truncates to `n` elements (n is at most the current count); the block is kept.
    void SetCount(int n) { this->count = n; }

    /// Makes `index` a valid element. New elements get every byte set to `fill` (-1 gives
    /// elements of -1, 0 gives zeros); existing elements are never touched.
    void EnsureIndex(int index, int fill) {
        // Growth is decided on the wide value, so that no index overflows the count.
        if (std::int64_t{index} + 1 > capacity) {
            Grow(regex_growth::CapacityFor(capacity, std::int64_t{index} + 1));
        }
        const int need = index + 1;
        if (this->count < need) {
            std::memset(static_cast<void*>(block + this->count), fill,
                        static_cast<size_t>(need - this->count) * sizeof(T));
            this->count = need;
        }
    }

    /// The owned block; null until the first growth.
    T* block = nullptr;
    /// Number of elements the block holds.
    int capacity = 0;

private:
    void Grow(int newCapacity) {
        block = regex_growth::Reallocate(block, newCapacity);
        capacity = newCapacity;
        this->data = block;
    }

    /// The shared zero element of buffers without storage; read through Data(), never written.
    static T* ZeroElement() {
        static T zero{};
        return &zero;
    }
};
