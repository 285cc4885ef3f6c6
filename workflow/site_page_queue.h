#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

/// The pages of a site run, handed out to its logins a run of pages at a time: each run holds
/// pages of one remote folder only (a login changes into it once), and a folder is split over
/// several runs only when it holds a large share of the site, so that every login has work.
/// Safe to use from several threads.
class SitePageQueue {
public:
    /// `pages` in the order they are published, the pages of one folder together (see
    /// InFolderOrder); `logins` the most that may take pages side by side.
    SitePageQueue(const std::vector<std::string>& pages, int logins);

    /// The next run of pages, as positions in `pages`; none once every page was handed out.
    std::optional<std::vector<std::size_t>> Take();
    /// Puts back pages that a login took but could not publish, first in line.
    void GiveBack(std::vector<std::size_t> pages);
    /// How many pages no login has taken yet.
    std::size_t Waiting();

private:
    std::mutex mutex_;
    std::deque<std::vector<std::size_t>> runs_;
    std::size_t waiting_ = 0;
};
