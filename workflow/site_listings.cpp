#include "workflow/site_listings.h"

const std::vector<RemoteEntry>* SiteListings::Get(const std::string& relativeFolder,
                                                  const Reader& read) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        const auto known = folders_.find(relativeFolder);
        if (known == folders_.end()) {
            break;
        }
        if (known->second.read) {
            return known->second.entries ? &*known->second.entries : nullptr;
        }
        // Another login is reading it; when that one gives up, this one reads it.
        readDone_.wait(lock);
    }
    folders_.emplace(relativeFolder, Folder{});
    lock.unlock();
    std::vector<std::string> notes;
    std::optional<std::vector<RemoteEntry>> entries;
    try {
        entries = read(notes);
    } catch (...) {
        lock.lock();
        folders_.erase(relativeFolder);
        readDone_.notify_all();
        throw;
    }
    lock.lock();
    // The node stays where it is until this object goes: its entries are handed out by address.
    Folder& folder = folders_.at(relativeFolder);
    folder.entries = std::move(entries);
    folder.notes = std::move(notes);
    folder.read = true;
    readDone_.notify_all();
    return folder.entries ? &*folder.entries : nullptr;
}

std::vector<std::string> SiteListings::TakeNotes() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> notes;
    for (auto& [path, folder] : folders_) {
        if (folder.read) {
            notes.insert(notes.end(), folder.notes.begin(), folder.notes.end());
            folder.notes.clear();
        }
    }
    return notes;
}
