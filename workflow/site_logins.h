#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "workflow/job_settings.h"
#include "workflow/site_connection.h"
#include "workflow/site_listings.h"
#include "workflow/site_login_gate.h"

/// The logins of one site run, publishing its pages side by side. The run starts with one
/// login; another joins (up to the job's CONNECTIONS) each time a page has to be uploaded while
/// enough pages wait, so that a run over an unchanged site stays one login. The logins share
/// the listings of the remote folders and the gate that stops every login once one failed.
class SiteLogins {
public:
    /// Publishes the page at a position of the run's pages over `connection`; `uploading` is
    /// called before the page is sent. Everything that goes wrong with the page stays with the
    /// page, except a failed login, raised as CInternetException.
    using Publish = std::function<void(SiteConnection& connection, std::size_t page,
                                       const std::function<void()>& uploading)>;
    /// Fails the page at a position because no login could be opened.
    using LoginFailed = std::function<void(std::size_t page, const CInternetException& error)>;

    /// `settings` must outlive the logins.
    explicit SiteLogins(const JobSettings& settings);
    ~SiteLogins();
    SiteLogins(const SiteLogins&) = delete;
    SiteLogins& operator=(const SiteLogins&) = delete;

    /// Publishes each of `pages` (in folder order, see InFolderOrder) once, with `publish`, or
    /// fails it with `loginFailed` when the run could not log in at all. A login that fails
    /// while another is open hands its pages to the open ones; its reason is a line in `notes`.
    /// Returns once every page had its turn.
    void PublishAll(const std::vector<std::string>& pages, const Publish& publish,
                    const LoginFailed& loginFailed, std::vector<std::string>& notes);

    /// A connection for the rest of the run (an open one when there is one).
    SiteConnection& Any();
    SiteListings& Listings() { return listings_; }
    SiteLoginGate& Gate() { return gate_; }

private:
    const JobSettings& settings_;
    SiteListings listings_;
    SiteLoginGate gate_;
    std::vector<std::unique_ptr<SiteConnection>> connections_;
};
