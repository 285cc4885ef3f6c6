#pragma once

#include <cstdint>
#include <vector>

/// The bits of remembered failures (regex/nodes/memo.h): one bit per (row, text position),
/// kept in pages of 4096 positions of one row that exist only once a bit of theirs is set.
///
/// A search sets bits only where it failed, one per step at most, so the memory follows the
/// work done rather than rows times text length: a loop counted a thousand times over a
/// megabyte of text costs what its search touches. Pages are found through a direct index
/// while rows times pages per row stay small, through a hash table beyond. Past
/// `kMostBytes` of pages no further bit is kept: the search then goes on as if it had not
/// failed there, which never changes a match, only the time.
class CMemoTable {
public:
    /// Positions per page.
    static constexpr int kPageBits = 4096;
    /// Most bytes of pages one table keeps.
    static constexpr std::int64_t kMostBytes = std::int64_t{256} << 20;

    /// Empties the table for `rows` rows over positions 0 to `positions - 1`.
    void Reset(std::int64_t rows, int positions);
    /// Frees what the table holds.
    void Release();

    bool Test(std::int64_t row, int position) const {
        const std::uint64_t* page = FindPage(Key(row, position));
        if (page == nullptr) {
            return false;
        }
        const int bit = position & (kPageBits - 1);
        return ((page[bit >> 6] >> (bit & 63)) & 1U) != 0;
    }
    void Set(std::int64_t row, int position) {
        std::uint64_t* page = MakePage(Key(row, position));
        if (page != nullptr) {
            const int bit = position & (kPageBits - 1);
            page[bit >> 6] |= std::uint64_t{1} << (bit & 63);
        }
    }
    /// The first position from `from` to `to` (inclusive, in the order `step` gives) whose bit
    /// in `row` is set, or -1.
    int FindFirst(std::int64_t row, int from, int to, int step) const;

private:
    static constexpr int kPageWords = kPageBits / 64;
    /// Most entries of the direct index (4 bytes each).
    static constexpr std::int64_t kMostIndexEntries = std::int64_t{1} << 20;

    std::int64_t Key(std::int64_t row, int position) const {
        return row * pagesPerRow + (position / kPageBits);
    }
    const std::uint64_t* FindPage(std::int64_t key) const {
        const int page = PageNumber(key);
        return page < 0 ? nullptr : words.data() + static_cast<std::size_t>(page) * kPageWords;
    }
    std::uint64_t* MakePage(std::int64_t key);
    /// The number of the page of `key`, or -1 when it has none.
    int PageNumber(std::int64_t key) const;
    void GrowHash();

    std::int64_t pagesPerRow = 1;
    bool direct = true;
    /// Direct index: page number per key, -1 for none.
    std::vector<int> index;
    /// Hash table (open addressing, power-of-two size): keys, -1 for an empty slot, and
    /// their page numbers.
    std::vector<std::int64_t> hashKeys;
    std::vector<int> hashPages;
    int hashUsed = 0;
    /// The pages, `kPageWords` words each.
    std::vector<std::uint64_t> words;
    /// Keys of the pages made since the last Reset, in the direct index's mode: Reset empties
    /// just their entries.
    std::vector<std::int64_t> madeKeys;
    /// The lowest and highest page column (position / kPageBits) of any page made since the
    /// last Reset; highest is -1 while there is none.
    int lowestColumn = 0;
    int highestColumn = -1;
};
