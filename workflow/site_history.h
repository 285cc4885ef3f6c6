#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "workflow/published_page.h"

struct JobSettings;

/// One page of a kept version of a site.
struct SitePageVersion {
    /// The page's path below the site folder (see IsSafeSitePath).
    std::string path;
    PageDigest page;
};

/// One run of a site kept in its history: every page the run published or found unchanged.
struct SiteVersion {
    /// Counts up with every kept run of the job and never changes: what --rollback names.
    int number = 0;
    std::time_t published = 0;
    /// In byte order of their paths.
    std::vector<SitePageVersion> pages;
    /// How many of them the run published (the others were unchanged).
    int changed = 0;
    /// Where the site was published (see DestinationKey of the site's settings).
    std::string destination;
};

/// The folder of a site's history: "site" in the job's history folder (see HistoryFolder), so
/// that the kept pages of a single page are never mistaken for a site's; empty without a state
/// folder. Each version is "<number>.site"; each page's bytes are kept once, under "pages/"
/// named by their SHA-256, however many versions hold them.
std::string SiteHistoryFolder(const JobSettings& settings);

/// The site's kept versions, newest first; a version whose file is damaged, or one of whose pages
/// is no longer kept, is left out.
std::vector<SiteVersion> ReadSiteHistory(const JobSettings& settings);

/// Keeps the bytes of the page at `pagePath`, whose digest is `page`, unless they are kept
/// already: a page unchanged since an earlier version costs nothing. Raises CFileException.
void KeepSitePage(const JobSettings& settings, const std::string& pagePath, const PageDigest& page);

/// Where the bytes of `page` are kept (they may not be).
std::string KeptSitePagePath(const JobSettings& settings, const PageDigest& page);

/// Adds a version of `pages` (each kept with KeepSitePage first), `changed` of them published by
/// the run, as the newest, then removes the versions beyond `keep` and the kept pages no version
/// names any more; with `keep` 0 every version goes. Raises CFileException when the version
/// cannot be written; the history is then as it was.
void AddSiteVersion(const JobSettings& settings, std::vector<SitePageVersion> pages, int changed,
                    std::time_t published, int keep);

/// Why `version` may not be published with `settings`: it was published to another server or
/// remote folder. Empty when it may.
std::string OtherSiteDestinationProblem(const SiteVersion& version, const JobSettings& settings);

/// Whether `version` is the newest of `history` (newest first) and was published where the
/// site's settings publish now: the pages the server holds, as far as this machine knows.
bool IsLiveSiteVersion(const SiteVersion& version, const std::vector<SiteVersion>& history,
                       const JobSettings& settings);

/// "3  2026-12-13 03:00:00  40 pages, 2 changed": one line of --history and of the roll-back
/// list for a site, in local time.
std::string DescribeSiteVersion(const SiteVersion& version);
