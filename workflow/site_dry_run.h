#pragma once

#include <ostream>
#include <string>

#include "workflow/job_settings.h"
#include "workflow/json_records.h"

/// The dry run of a site (a folder as the source): every page INCLUDE and EXCLUDE pick below
/// the folder is rewritten exactly as RunSiteUpdate would and compared with the page last
/// published at its path (the site's newest kept version holding it), else the page in the
/// target folder, else nothing. Nothing is written, nothing is uploaded and the server is not
/// logged in to. Prints to `out`, after "Site <label>: "<folder>"": per page whether it would
/// change (with the unified diff) or is unchanged, or why it fails; the pages this job
/// published whose source is gone, and whether DELETE would remove them; each rule with its
/// replacements over all pages; a summary line; "Nothing was written or uploaded (dry run).".
///
/// Returns kExitCompleted, kExitFailed when the folder cannot be listed or any page fails, or
/// kExitUsage when a rule's pattern is refused as malformed (then no page is read).
///
/// With ResultFormat::Json it prints one JSON object per page and one summary (see
/// SiteDryRunPageJson and SiteDryRunSummaryJson in json_records.h); nothing on `errors`.
int DryRunSite(const JobSettings& settings, const std::string& label, bool refuseFirstRule,
               std::ostream& out, std::ostream& errors, ResultFormat format);
