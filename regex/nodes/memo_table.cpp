/*
 * Keeps failure bits in pages of 4096 positions that are made on the first `Set` touching them.
 * Pages are found through a direct vector of page numbers per key, or, when rows times pages per
 * row exceed `kMostIndexEntries`, through an open-addressed hash with linear probing. `Reset`
 * picks the mode and empties the table, and it must run before any `Test`, `Set` or `FindFirst` so
 * that the index covers every key. `lowestColumn` and `highestColumn` narrow `FindFirst`'s scan to
 * the columns where some page exists.
 */
#include "regex/nodes/memo_table.h"

#include <algorithm>
#include <limits>

namespace {

// Gives the probe start for `key`: the product is taken as a wrapping unsigned 64-bit value, and
// bits from 20 upward are masked to the power-of-two table size.
std::size_t Slot(std::int64_t key, std::size_t mask) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ULL) >>
                                    20) &
           mask;
}

}  // namespace

void CMemoTable::Reset(std::int64_t rows, int positions) {
    // The added page covers position `positions` itself; for example, 4096 positions give 2 pages
    // per row.
    const std::int64_t newPagesPerRow = positions / kPageBits + 1;
    // For example, 100 rows times 3 pages per row is 300 entries, well under 2^20, so the direct
    // index is used.
    const bool newDirect = rows * newPagesPerRow <= kMostIndexEntries;
    // A search of a long text usually sets few pages: when the index keeps its size, only the
    // entries of those pages are emptied, so that a search costs nothing per page of text.
    const bool sameIndex = direct && newDirect && pagesPerRow == newPagesPerRow &&
                           index.size() == static_cast<std::size_t>(rows * newPagesPerRow);
    pagesPerRow = newPagesPerRow;
    direct = newDirect;
    words.clear();
    hashUsed = 0;
    lowestColumn = std::numeric_limits<int>::max();
    highestColumn = -1;
    // Clearing only the entries of the pages made is worth it while they are fewer than an eighth
    // of the index; otherwise the whole index is refilled.
    if (sameIndex && madeKeys.size() * 8 < index.size()) {
        for (const std::int64_t key : madeKeys) {
            index[static_cast<std::size_t>(key)] = -1;
        }
        madeKeys.clear();
    } else if (direct) {
        madeKeys.clear();
        index.assign(static_cast<std::size_t>(rows * pagesPerRow), -1);
        hashKeys.clear();
        hashPages.clear();
    } else {
        index.clear();
        madeKeys.clear();
        // The hash starts at 1024 slots and always stays a power of two, which the mask in `Slot`
        // needs.
        hashKeys.assign(1024, -1);
        hashPages.assign(1024, -1);
    }
}

void CMemoTable::Release() {
    std::vector<int>().swap(index);
    std::vector<std::int64_t>().swap(hashKeys);
    std::vector<int>().swap(hashPages);
    std::vector<std::uint64_t>().swap(words);
    std::vector<std::int64_t>().swap(madeKeys);
    lowestColumn = std::numeric_limits<int>::max();
    highestColumn = -1;
}

int CMemoTable::PageNumber(std::int64_t key) const {
    if (direct) {
        return index[static_cast<std::size_t>(key)];
    }
    const std::size_t mask = hashKeys.size() - 1;
    // Probing stops at the key or at the first empty slot; an empty slot always exists because
    // `MakePage` keeps the hash at most half full.
    for (std::size_t slot = Slot(key, mask);; slot = (slot + 1) & mask) {
        if (hashKeys[slot] == key) {
            return hashPages[slot];
        }
        if (hashKeys[slot] < 0) {
            return -1;
        }
    }
}

std::uint64_t* CMemoTable::MakePage(std::int64_t key) {
    int page = PageNumber(key);
    if (page < 0) {
        const std::size_t pages = words.size() / kPageWords;
        // Each page is 64 words of 8 bytes, 512 bytes, so the limit allows 524288 pages; past that
        // `Set` silently drops the bit.
        if (static_cast<std::int64_t>((pages + 1) * kPageWords * sizeof(std::uint64_t)) >
            kMostBytes) {
            return nullptr;
        }
        page = static_cast<int>(pages);
        words.resize(words.size() + kPageWords, 0);
        // Since the key is row times `pagesPerRow` plus column, the remainder is the page's
        // column, position / 4096.
        const int column = static_cast<int>(key % pagesPerRow);
        lowestColumn = std::min(lowestColumn, column);
        highestColumn = std::max(highestColumn, column);
        if (direct) {
            index[static_cast<std::size_t>(key)] = page;
            madeKeys.push_back(key);
        } else {
            // With 1024 slots, the 513th key gives 2*513 > 1024 and doubles the table first.
            if (2 * (hashUsed + 1) > static_cast<int>(hashKeys.size())) {
                GrowHash();
            }
            const std::size_t mask = hashKeys.size() - 1;
            std::size_t slot = Slot(key, mask);
            while (hashKeys[slot] >= 0) {
                slot = (slot + 1) & mask;
            }
            hashKeys[slot] = key;
            hashPages[slot] = page;
            ++hashUsed;
        }
    }
    // The pointer is valid only until the next page is made, since `words.resize` may move the
    // storage.
    return words.data() + static_cast<std::size_t>(page) * kPageWords;
}

void CMemoTable::GrowHash() {
    std::vector<std::int64_t> oldKeys(2 * hashKeys.size(), -1);
    std::vector<int> oldPages(2 * hashPages.size(), -1);
    // After the swap, the new empty arrays are in place and the old contents are reinserted under
    // the doubled mask, because every slot depends on the mask.
    oldKeys.swap(hashKeys);
    oldPages.swap(hashPages);
    const std::size_t mask = hashKeys.size() - 1;
    for (std::size_t i = 0; i < oldKeys.size(); ++i) {
        if (oldKeys[i] >= 0) {
            std::size_t slot = Slot(oldKeys[i], mask);
            while (hashKeys[slot] >= 0) {
                slot = (slot + 1) & mask;
            }
            hashKeys[slot] = oldKeys[i];
            hashPages[slot] = oldPages[i];
        }
    }
}

int CMemoTable::FindFirst(std::int64_t row, int from, int to, int step) const {
    if (highestColumn < 0) {
        return -1;  // no page at all
    }
    // Only the columns of pages that exist in some row can hold a set bit.
    const int lowest = lowestColumn * kPageBits;
    // For example, a `highestColumn` of 2 gives 3*4096-1 = 12287 as the last position that can
    // hold a bit.
    const int highest = static_cast<int>(std::min<std::int64_t>(
        (std::int64_t{highestColumn} + 1) * kPageBits - 1, std::numeric_limits<int>::max()));
    int at = from;
    if (step > 0) {
        at = std::max(at, lowest);
        to = std::min(to, highest);
    } else {
        at = std::min(at, highest);
        to = std::max(to, lowest);
    }
    while (step > 0 ? at <= to : at >= to) {
        const std::uint64_t* page = FindPage(Key(row, at));
        // For example, `at` 5000 gives a `pageStart` of 4096; with no page there, a forward scan
        // moves on to 8192 and a backward scan to 4095.
        const int pageStart = at - (at & (kPageBits - 1));
        if (page == nullptr) {
            // Nothing set in this page: on to the next one in the scan's direction.
            at = step > 0 ? pageStart + kPageBits : pageStart - 1;
            continue;
        }
        const int bit = at - pageStart;
        if (step > 0) {
            // The shift puts position `at` at bit 0, so the count of trailing zeros is the
            // distance to the next set bit in the same word. For example, from 70 with bit 72 set
            // it finds 72; a find past `to` means none in range.
            const std::uint64_t word = page[bit >> 6] >> (bit & 63);
            if (word != 0) {
                const int found = at + __builtin_ctzll(word);
                return found <= to ? found : -1;
            }
            at = (at | 63) + 1;
        } else {
            // The shift puts position `at` at bit 63, so the count of leading zeros is the
            // distance down to the nearest set bit. For example, from 70 with bit 68 set, the bit
            // lands at 61, the count is 2, and the result is 68.
            const int shift = 63 - (bit & 63);
            const std::uint64_t word = page[bit >> 6] << shift;
            if (word != 0) {
                const int found = at - __builtin_clzll(word);
                return found >= to ? found : -1;
            }
            at = (at & ~63) - 1;
        }
    }
    return -1;
}
