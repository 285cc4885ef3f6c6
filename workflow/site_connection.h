#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "transfer/internet_session.h"
#include "workflow/job_settings.h"
#include "workflow/site_page_settings.h"

/// The one login of a site run, opened at the first page that needs it, with the remote folder
/// it is in and the listings of the remote folders it has read: each folder below the job's
/// remote folder is listed at most once per run.
class SiteConnection {
public:
    /// `settings` must outlive the connection.
    explicit SiteConnection(const JobSettings& settings);
    ~SiteConnection();
    SiteConnection(const SiteConnection&) = delete;
    SiteConnection& operator=(const SiteConnection&) = delete;

    /// The connection in the remote folder `relativeFolder` below the job's folder (made when
    /// missing and `make`); null with `reason` set when there is none. The job's own folder is
    /// never made. Raises CInternetException when the login fails.
    CFtpConnection* In(const std::string& relativeFolder, std::string& reason, bool make = true);

    /// The entries of the remote folder `relativeFolder`, listed the first time it is asked for
    /// and kept for the run; null when the folder is missing or cannot be listed (the first
    /// such failure of a folder is a line in `notes`). The folder is never made. Raises
    /// CInternetException when the login fails.
    const std::vector<RemoteEntry>* Listing(const std::string& relativeFolder,
                                            std::vector<std::string>& notes);

    /// What the server holds at a page's relative path.
    struct RemoteLookup {
        enum class State {
            Found,    ///< `entry` is what its folder's listing shows
            Missing,  ///< the listings show that nothing is there
            Unknown,  ///< a listing failed, or a folder on the way is a link or no folder
        };
        State state = State::Unknown;
        RemoteEntry entry;
        /// Why it is not known (Unknown only).
        std::string why;
    };

    /// Looks up `relativePath` ("news/one.html") in the listings of the job's remote folder and
    /// of each folder below it on the way, going down only through entries listed as folders:
    /// never through a link, which could lead anywhere on the server.
    RemoteLookup Lookup(const std::string& relativePath, std::vector<std::string>& notes);

private:
    void Open();

    const JobSettings& settings_;
    std::unique_ptr<CInternetSession> session_;
    std::unique_ptr<CFtpConnection> connection_;
    /// The folder the connection is in, relative to the job's; none before the first change.
    std::optional<std::string> current_;
    /// The listings read, by folder relative to the job's; none for a folder that failed.
    std::map<std::string, std::optional<std::vector<RemoteEntry>>> listings_;
};
