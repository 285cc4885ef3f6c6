#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// One entry of a remote folder, as its long listing shows it.
struct RemoteEntry {
    enum class Kind { File, Folder, Link, Other };
    std::string name;
    Kind kind = Kind::Other;
    /// Bytes, as listed; -1 when the listing shows none (a folder in the DOS form).
    long long size = -1;
};

/// The entry that one line of a long folder listing describes: the form Unix servers send for
/// LIST and SFTP servers for a folder ("-rw-r--r--  1 user group  1234 Dec 13 03:00 name", a
/// link's " -> target" dropped from its name) or the DOS form ("12-13-26  03:00AM  1234 name",
/// "12-13-26  03:00AM  <DIR>  name"). None for a line of no known form ("total 12"), and for "."
/// and "..": a name is never taken from a line that is not understood.
std::optional<RemoteEntry> ParseListingLine(std::string_view line);

/// How much of one folder's listing is read into memory: a listing with more entries, or more
/// bytes, is refused whole rather than read without end.
struct ListingLimits {
    std::size_t entries = 200000;
    std::size_t bytes = 64u << 20;
};

/// Replaces the limits for later listings (tests make them small); returns the previous ones.
ListingLimits SetListingLimits(ListingLimits limits);
ListingLimits GetListingLimits();
