/*
 * Cuts a site run's page positions into runs, each within one folder and no longer than a computed
 * length, and hands them out under one mutex. Take removes a whole run from the front, GiveBack
 * puts unpublished positions back at the front, and Waiting counts the positions still in the
 * deque. The constructor compares each page only with the first page of the current run, so it
 * needs the pages of one folder to be next to each other.
 */
#include "workflow/site_page_queue.h"

#include <algorithm>

#include "workflow/site_page_settings.h"

SitePageQueue::SitePageQueue(const std::vector<std::string>& pages, int logins) {
    // A few runs per login: one that draws slow pages does not keep the others idle at the end.
    constexpr std::size_t kRunsPerLogin = 4;
    const std::size_t share = kRunsPerLogin * static_cast<std::size_t>(std::max(logins, 1));
    // Rounded-up share of the pages per run, at least 1: for 10 pages and 2 logins, share is 8 and
    // longest is (10 + 7) / 8 = 2.
    const std::size_t longest = std::max<std::size_t>(1, (pages.size() + share - 1) / share);
    for (std::size_t index = 0; index < pages.size(); ++index) {
        if (runs_.empty() || runs_.back().size() >= longest ||
            SiteFolderOf(pages[runs_.back().front()]) != SiteFolderOf(pages[index])) {
            runs_.emplace_back();
        }
        runs_.back().push_back(index);
    }
    waiting_ = pages.size();
}

std::optional<std::vector<std::size_t>> SitePageQueue::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (runs_.empty()) {
        return std::nullopt;
    }
    std::vector<std::size_t> run = std::move(runs_.front());
    runs_.pop_front();
    waiting_ -= run.size();
    return run;
}

void SitePageQueue::GiveBack(std::vector<std::size_t> pages) {
    if (pages.empty()) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_ += pages.size();
    // Put at the front, so the very next Take hands these pages to another login before any
    // untouched run.
    runs_.push_front(std::move(pages));
}

std::size_t SitePageQueue::Waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
}
