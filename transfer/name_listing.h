#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

/// Reads a remote folder's name listing (one name a line, CR LF or LF; a server that names
/// paths gives their last part) as it arrives, keeping only the names `keep` takes, at most
/// kMostKeptNames of them: a folder of millions of names costs one line of memory, never the
/// whole listing. A line longer than kLongestListedName is no name and is passed over.
class CNameListing {
public:
    static constexpr std::size_t kLongestListedName = 4096;
    static constexpr std::size_t kMostKeptNames = 10000;

    explicit CNameListing(std::function<bool(const std::string&)> keep) : keep_(std::move(keep)) {}

    /// Takes the next `size` bytes of the listing.
    void Add(const char* data, std::size_t size);
    /// Ends the listing (a last line without a line feed counts) and gives the names kept.
    std::vector<std::string> Finish();
    /// Bytes taken so far.
    std::size_t Bytes() const { return bytes_; }

private:
    void EndLine();

    std::function<bool(const std::string&)> keep_;
    std::string line_;
    bool lineTooLong_ = false;
    std::vector<std::string> names_;
    std::size_t bytes_ = 0;
};
