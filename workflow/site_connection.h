#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "transfer/internet_session.h"
#include "workflow/job_settings.h"
#include "workflow/site_listings.h"
#include "workflow/site_login_gate.h"
#include "workflow/site_page_settings.h"

/// One login of a site run, opened at the first page that needs it, with the remote folder it
/// is in. The run's logins share the listings of the remote folders (each folder below the
/// job's remote folder is listed at most once per run, whichever login asks) and the gate that
/// stops every login once one failed. One connection is used by one thread at a time.
class SiteConnection {
public:
    /// `settings`, `listings` and `logins` must outlive the connection. Made on the thread that
    /// starts the run.
    SiteConnection(const JobSettings& settings, SiteListings& listings, SiteLoginGate& logins);
    ~SiteConnection();
    SiteConnection(const SiteConnection&) = delete;
    SiteConnection& operator=(const SiteConnection&) = delete;

    /// The connection in the remote folder `relativeFolder` below the job's folder (made when
    /// missing and `make`); null with `reason` set when there is none. The job's own folder is
    /// never made. Each folder on the way below the job's folder is first judged by its
    /// parent's listing: the connection never changes through a folder that the server shows
    /// as a link or as no folder, nor through one whose parent could not be listed (what it
    /// is, is not known). Raises CInternetException when the login fails.
    CFtpConnection* In(const std::string& relativeFolder, std::string& reason, bool make = true);

    /// The entries of the remote folder `relativeFolder`, listed the first time any login of
    /// the run asks for it and kept for the run; null when the folder is missing or cannot be
    /// listed (a line for the run log, see SiteListings::TakeNotes). The folder is never made.
    /// Raises CInternetException when the login fails.
    const std::vector<RemoteEntry>* Listing(const std::string& relativeFolder);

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
    RemoteLookup Lookup(const std::string& relativePath);

    /// Whether this connection is logged in.
    bool IsOpen() const { return connection_ != nullptr; }

private:
    void Open();
    /// Whether the way down to `relativeFolder` holds only folders, up to a name the listings
    /// do not show (made as needed); false with `reason` set when a folder on the way is a link
    /// or no folder, or its parent could not be listed.
    bool WayIsClear(const std::string& relativeFolder, std::string& reason);

    const JobSettings& settings_;
    SiteListings& listings_;
    SiteLoginGate& logins_;
    /// The agent name, read on the thread that made the connection.
    std::string agentName_;
    std::unique_ptr<CInternetSession> session_;
    std::unique_ptr<CFtpConnection> connection_;
    /// The folder the connection is in, relative to the job's; none before the first change.
    std::optional<std::string> current_;
};
