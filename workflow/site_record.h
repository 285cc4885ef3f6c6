#pragma once

#include <set>
#include <string>

struct JobSettings;

/// Whether `path` is a page's path below a site folder as the walk gives it and as it may be
/// used on the server: relative, its parts separated by single "/", none of them empty, "." or
/// "..", no control characters. Nothing outside the job's folders is ever named by such a path.
bool IsSafeSitePath(const std::string& path);

/// "$XDG_STATE_HOME/tidewell/sites/<state name>.<destination key>" (see PublishStateName and
/// DestinationKey of the site's settings): the job's record of the pages it published to its
/// server and remote folder; empty without a state folder.
std::string SiteRecordPath(const JobSettings& settings);

/// The pages the job published to its site and has not removed since, by their relative paths;
/// empty when nothing is recorded. Lines that are not a safe path (see IsSafeSitePath) are
/// dropped: a damaged record never names anything outside the site.
std::set<std::string> ReadSiteRecord(const JobSettings& settings);

/// Keeps `pages` as the job's record (owner-only, replaced in one step). Raises CFileException.
void WriteSiteRecord(const JobSettings& settings, const std::set<std::string>& pages);
