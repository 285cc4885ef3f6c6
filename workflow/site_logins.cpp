#include "workflow/site_logins.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "transfer/internet_session.h"
#include "workflow/site_page_queue.h"

namespace {

/// Another login joins only while at least this many pages wait: a login costs about what
/// uploading a few small pages does, so a small site goes over one.
constexpr std::size_t kPagesPerExtraLogin = 16;

}  // namespace

SiteLogins::SiteLogins(const JobSettings& settings) : settings_(settings) {}

SiteLogins::~SiteLogins() = default;

SiteConnection& SiteLogins::Any() {
    for (const std::unique_ptr<SiteConnection>& connection : connections_) {
        if (connection->IsOpen()) {
            return *connection;
        }
    }
    if (connections_.empty()) {
        connections_.push_back(std::make_unique<SiteConnection>(settings_, listings_, gate_));
    }
    return *connections_.front();
}

void SiteLogins::PublishAll(const std::vector<std::string>& pages, const Publish& publish,
                            const LoginFailed& loginFailed, std::vector<std::string>& notes) {
    if (pages.empty()) {
        return;
    }
    // The transfer library is set up once, before any thread uses it.
    AfxSocketInit();
    const int most = std::max(1, settings_.publish.connections);
    SitePageQueue queue(pages, most);

    std::mutex mutex;
    std::condition_variable changed;
    bool helpWanted = false;
    int running = 0;
    std::exception_ptr unexpected;
    std::vector<std::string> handedOver;
    const std::function<void()> uploading = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            helpWanted = true;
        }
        changed.notify_all();
    };

    // One login's share of the work: runs of pages until none is left, or until its login
    // failed while another is open (its pages then go back for the others).
    const auto work = [&](SiteConnection& connection) {
        while (std::optional<std::vector<std::size_t>> run = queue.Take()) {
            for (std::size_t at = 0; at < run->size(); ++at) {
                const std::size_t page = (*run)[at];
                std::optional<CInternetException> failure;
                if (!connection.IsOpen()) {
                    failure = gate_.Failure();
                }
                if (!failure) {
                    try {
                        publish(connection, page, uploading);
                        continue;
                    } catch (const CInternetException& error) {
                        failure = error;
                    }
                }
                if (gate_.AnyLoggedIn()) {
                    queue.GiveBack(std::vector<std::size_t>(run->begin() + at, run->end()));
                    std::lock_guard<std::mutex> lock(mutex);
                    handedOver.push_back(failure->what());
                    return;
                }
                loginFailed(page, *failure);
            }
        }
    };

    std::vector<std::thread> threads;
    const auto join = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        ++running;
        connections_.push_back(std::make_unique<SiteConnection>(settings_, listings_, gate_));
        SiteConnection* connection = connections_.back().get();
        threads.emplace_back([&, connection] {
            try {
                work(*connection);
            } catch (...) {
                std::lock_guard<std::mutex> failed(mutex);
                if (!unexpected) {
                    unexpected = std::current_exception();
                }
            }
            {
                std::lock_guard<std::mutex> done(mutex);
                --running;
            }
            changed.notify_all();
        });
    };
    join();
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (running > 0) {
            changed.wait(lock, [&] { return running == 0 || helpWanted; });
            if (!helpWanted) {
                continue;
            }
            helpWanted = false;
            if (static_cast<int>(threads.size()) < most && !unexpected) {
                lock.unlock();
                if (!gate_.Failure() && queue.Waiting() >= kPagesPerExtraLogin) {
                    join();
                }
                lock.lock();
            }
        }
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (unexpected) {
        std::rethrow_exception(unexpected);
    }
    // Pages handed back after the open logins ended go over one of them now.
    if (queue.Waiting() > 0) {
        work(Any());
    }
    if (!handedOver.empty()) {
        notes.push_back("A further login was refused (" + handedOver.front() +
                        "); the pages went over the logins that were open");
    }
}
