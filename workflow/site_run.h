#pragma once

#include <ctime>
#include <string>

#include "workflow/update_run.h"

/// The values a site's page gets in a run of `site` that starts at `runStart`, `page` being the
/// page's own settings (see SitePageSettings): %{mtime:...} is the page's own time; a relative
/// %{file:...} is read from the site's folder, so that one snippet serves every page however
/// deep it lies (values are given before a rule runs, whether it matches or not).
ValueSources SitePageValues(const JobSettings& site, const JobSettings& page, std::time_t runStart);

/// Whether the job's source is a folder: a site whose pages are published one by one.
bool IsSiteSource(const JobSettings& settings);

/// Publishes every page that the job's INCLUDE and EXCLUDE pick below its source folder (see
/// ListSitePages): each page is rewritten as a single page is, written under the target folder
/// at the same relative path (its folders made as needed) and uploaded to the remote folder at
/// the same relative path (its remote folders made as needed) under a temporary name renamed
/// over the live one, over the job's CONNECTIONS logins side by side (see SiteLogins), each
/// taking pages a folder at a time; no page goes through a remote folder that the server shows
/// as a link or as no folder (see SiteConnection::In). Each page takes the lock of its own
/// destination and keeps its own record of what was published there, so that with ONLYCHANGED a
/// page equal to the one last published, which the listing of its remote folder (read once per
/// folder) still shows at its size, is not uploaded. With PUBLICURL as the base address, each
/// page published or found unchanged must be served at the base followed by its relative path.
///
/// The job remembers which pages it published to its server and remote folder (see
/// ReadSiteRecord). A page whose source is gone stays on the server (a note counts them) unless
/// the job says DELETE; then RemoveSitePage removes it only when it proves to be the job's own.
///
/// A page that fails does not stop the others. The outcome's `site` counts the pages published,
/// unchanged, removed and failed; every failure (a page that could not be read, rewritten, written
/// or uploaded, or that the walk skipped) is a note "<relative path>: <reason>", and the run fails
/// when any page did, its reason naming the counts and the first ten failed pages. A failed login
/// fails every page not yet uploaded with its reason, without logging in again. The notes and
/// the failures name the pages in folder order, whichever login published which.
UpdateOutcome RunSiteUpdate(const JobSettings& settings, UpdateTrigger trigger,
                            const StageObserver& onStage = {});

/// Publishes version `version` of the site's history again (0: the version before the newest;
/// see ReadSiteHistory): every page of that version, each from its kept copy (refused when its
/// bytes no longer have the recorded SHA-256) through the same safe upload as RunSiteUpdate, and
/// written into the target folder; nothing is removed. The pages then are the history's newest
/// version. A missing version or an empty history is a File failure naming the history folder.
UpdateOutcome RunSiteRollback(const JobSettings& settings, int version,
                              const StageObserver& onStage = {});
