#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "transfer/remote_listing.h"

/// The listings of a site's remote folders, shared by every login of one run: each folder is
/// listed at most once per run, by whichever login asks for it first, while the others that
/// ask for it meanwhile wait for that listing. Safe to use from several threads.
class SiteListings {
public:
    /// Lists a folder: its entries, or none when it cannot be listed. Lines for the run log go
    /// to `notes`. May raise (a failed login): then the folder is left for the next asker.
    using Reader =
        std::function<std::optional<std::vector<RemoteEntry>>(std::vector<std::string>& notes)>;

    /// The entries of the remote folder `relativeFolder`, read with `read` the first time it is
    /// asked for and kept for the run; null when it could not be listed. The entries stay valid
    /// and unchanged as long as this object lives.
    const std::vector<RemoteEntry>* Get(const std::string& relativeFolder, const Reader& read);

    /// The lines for the run log of the listings read since the last call, in the order of
    /// their folders' paths: the same whichever login read which folder.
    std::vector<std::string> TakeNotes();

private:
    struct Folder {
        bool read = false;
        std::optional<std::vector<RemoteEntry>> entries;
        std::vector<std::string> notes;
    };

    std::mutex mutex_;
    std::condition_variable readDone_;
    std::map<std::string, Folder> folders_;
};
