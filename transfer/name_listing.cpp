/*
 * Splits a listing that arrives in pieces into lines, keeping an unfinished line in line_ between
 * Add calls. EndLine drops a trailing CR, keeps the part after the last '/', and stores it while
 * fewer than kMostKeptNames are kept and keep_ accepts it. Once a line outgrows
 * kLongestListedName, its bytes are discarded until the next line feed.
 */
#include "transfer/name_listing.h"

#include <cstring>

void CNameListing::Add(const char* data, std::size_t size) {
    bytes_ += size;
    // Each pass takes one line piece; a line feed uses up length + 1 bytes.
    while (size > 0) {
        const char* end = static_cast<const char*>(std::memchr(data, '\n', size));
        const std::size_t length = end == nullptr ? size : static_cast<std::size_t>(end - data);
        if (!lineTooLong_) {
            if (line_.size() + length > kLongestListedName) {
                lineTooLong_ = true;
                line_.clear();
            } else {
                line_.append(data, length);
            }
        }
        if (end == nullptr) {
            return;
        }
        EndLine();
        data = end + 1;
        size -= length + 1;
    }
}

std::vector<std::string> CNameListing::Finish() {
    // A last line without a line feed counts, but nothing follows a final line feed.
    if (!line_.empty() || lineTooLong_) {
        EndLine();
    }
    return std::move(names_);
}

void CNameListing::EndLine() {
    if (!lineTooLong_) {
        if (!line_.empty() && line_.back() == '\r') {
            line_.pop_back();
        }
        const std::size_t slash = line_.rfind('/');
        std::string name = slash == std::string::npos ? line_ : line_.substr(slash + 1);
        // Once the cap is reached, keep_ is no longer called.
        if (names_.size() < kMostKeptNames && keep_(name)) {
            names_.push_back(std::move(name));
        }
    }
    line_.clear();
    lineTooLong_ = false;
}
