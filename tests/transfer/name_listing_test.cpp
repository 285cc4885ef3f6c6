// A remote folder's name listing read as it arrives: only the names asked for are kept.
#include "transfer/name_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool StartsWithDot(const std::string& name) {
    return !name.empty() && name[0] == '.';
}

/// The names kept from `listing` handed over in pieces of `piece` bytes.
std::vector<std::string> Read(const std::string& listing, std::size_t piece) {
    CNameListing reader(StartsWithDot);
    for (std::size_t at = 0; at < listing.size(); at += piece) {
        reader.Add(listing.data() + at, std::min(piece, listing.size() - at));
    }
    return reader.Finish();
}

TEST(NameListingTest, KeepsTheNamesAskedForWhateverThePiecesAre) {
    const std::string longLine(CNameListing::kLongestListedName + 1, 'x');
    struct Case {
        const char* name;
        std::string listing;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"LF lines", "a\n.b\nc\n.d\n", {".b", ".d"}},
        {"CR LF lines and a last one without", "a\r\n.b\r\n.c", {".b", ".c"}},
        {"paths give their last part", "www/.b\n/x/y/.c\r\nz/d\n", {".b", ".c"}},
        {"an overlong line is no name", "." + longLine + "\n.ok\n", {".ok"}},
        {"an overlong last line", ".ok\n." + longLine, {".ok"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
            EXPECT_EQ(Read(c.listing, piece), c.kept) << c.name << ", pieces of " << piece;
        }
    }
}

TEST(NameListingTest, AHugeListingKeepsABoundedNumberOfNames) {
    CNameListing reader(StartsWithDot);
    const std::string block = ".a-name-that-is-kept\n";
    for (std::size_t i = 0; i < CNameListing::kMostKeptNames + 500; ++i) {
        reader.Add(block.data(), block.size());
    }
    EXPECT_EQ(reader.Bytes(), block.size() * (CNameListing::kMostKeptNames + 500));
    EXPECT_EQ(reader.Finish().size(), CNameListing::kMostKeptNames);
}

}  // namespace
