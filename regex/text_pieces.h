#pragma once

#include <cstdint>

#include "regex/base/buffer.h"

/// The pieces of a text being assembled: references (address and length, alternating) into
/// texts that outlive the list. Nothing is copied until the pieces are assembled, so each
/// character reaches the output exactly once.
class CTextPieces {
public:
    /// Adds `length` characters from `start`; an empty piece adds nothing.
    void Add(const char* start, int length) {
        if (length <= 0) {
            return;
        }
        items.Push(reinterpret_cast<std::intptr_t>(start));
        items.Push(length);
        total += length;
    }

    /// Number of pieces.
    int Count() const { return items.Count() / 2; }
    /// Address of piece `index`.
    const char* Start(int index) const {
        return reinterpret_cast<const char*>(*items.ItemPtr(2 * index));
    }
    /// Length of piece `index`.
    int Length(int index) const { return static_cast<int>(*items.ItemPtr(2 * index + 1)); }
    /// Sum of all piece lengths; 64 bits wide so that a sum too long for a text is detected.
    std::int64_t Total() const { return total; }

private:
    CBuf<std::intptr_t> items;
    std::int64_t total = 0;
};
