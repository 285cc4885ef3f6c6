#pragma once

#include <string>
#include <vector>

#include "workflow/job_settings.h"
#include "workflow/site_connection.h"

/// Whether the source of the site's page at `relativePath` is gone: nothing is at its path any
/// more (a page that cannot be read, or that the patterns no longer pick, is not gone).
bool SitePageSourceIsGone(const JobSettings& site, const std::string& relativePath);

/// What became of a page whose source is gone.
enum class RemovalResult {
    Removed,      ///< deleted from the server
    AlreadyGone,  ///< the server holds nothing at its path
    NotTheJobs,   ///< the server holds something else there (a note says what); left alone
    NotKnown,     ///< the server could not be looked at safely (a note says why); left alone
    Failed,       ///< the server refused to delete it (`reason` says why)
};

/// Removes from the server the site's page at `relativePath` (a safe path: see IsSafeSitePath),
/// whose source is gone, but only when it is the page this job published there: the page's own
/// record of what was published there must exist, and the remote folders' listings (read
/// through folders listed as folders, never links) must show a file of the recorded size at
/// that path. The delete goes to that one name in that one folder below the job's remote
/// folder. Holds the page's destination lock meanwhile; the page's record goes once the page is
/// known to be gone. Raises CInternetException when the login fails.
RemovalResult RemoveSitePage(const JobSettings& site, const std::string& relativePath,
                             SiteConnection& connection, std::vector<std::string>& notes,
                             std::string& reason);
