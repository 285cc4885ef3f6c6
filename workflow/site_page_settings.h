#pragma once

#include <string>

#include "workflow/job_settings.h"

/// `base` and `relative` joined by one "/"; either may be empty.
std::string JoinSitePath(const std::string& base, const std::string& relative);

/// The folder part of a relative path ("news/2026" of "news/2026/one.html"; "" at the top).
std::string SiteFolderOf(const std::string& relativePath);

/// The last part of a relative path ("one.html" of "news/2026/one.html").
std::string SiteNameOf(const std::string& relativePath);

/// The public address of the site's page at `relativePath` below the base address `base` (the
/// job's PUBLICURL for a folder): the base, ending in "/", followed by the path with each part
/// percent-encoded. Empty when `base` is.
std::string SitePageAddress(const std::string& base, const std::string& relativePath);

/// Why `base` cannot be the base address of a folder's pages: it holds a query or a fragment,
/// which no page's path can follow. Empty when it can.
std::string SiteBaseAddressProblem(const std::string& base);

/// The settings of one page of the site at `relativePath`, as if it were a job of its own: its
/// source, target folder, remote folder and public address (see SitePageAddress). Its lock and its
/// record of what was published are the page's own. The password stays with the site's settings
/// only: it is not copied once per page.
JobSettings SitePageSettings(const JobSettings& site, const std::string& relativePath);
