#include "workflow/site_run.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "platform/file.h"
#include "platform/file_exception.h"
#include "platform/local_clock.h"
#include "platform/source_file.h"
#include "transfer/ftp_url.h"
#include "transfer/internet_session.h"
#include "transfer/public_page_check.h"
#include "workflow/pattern_check.h"
#include "workflow/private_page.h"
#include "workflow/publish_lock.h"
#include "workflow/published_page.h"
#include "workflow/rewrite_rule.h"
#include "workflow/rule_run.h"
#include "workflow/site_connection.h"
#include "workflow/site_history.h"
#include "workflow/site_logins.h"
#include "workflow/site_page_settings.h"
#include "workflow/site_pages.h"
#include "workflow/site_record.h"
#include "workflow/site_removal.h"

namespace {

/// Rewrites the page `source` with the site's rules, in order, with the values of
/// SitePageValues, straight into the file at `pagePath`. False when the rules failed (a value that
/// cannot be given, a must-match rule that found nothing, a stopped pattern): then nothing is
/// written and `reason` names the rule.
bool RewritePageInto(const JobSettings& site, const JobSettings& page, const std::string& source,
                     const std::string& pagePath, std::time_t runStart, int& replacements,
                     std::string& reason) {
    if (site.replaceEnabled == 0) {
        ReplaceFileContent(pagePath, source.data(), source.size(), nullptr, kPrivatePageDurability);
        return true;
    }
    const RulesOutcome rewritten = RunRulesIntoFile(
        source, RulesOf(site), SitePageValues(site, page, runStart), pagePath, [] {},
        kPrivatePageDurability);
    if (rewritten.Failed()) {
        reason = rewritten.failure;
        return false;
    }
    replacements += rewritten.replacements;
    return true;
}

/// What became of one page.
enum class PageResult { Published, Unchanged, Failed };

/// Why a page failed.
struct PageFailure {
    FailureKind kind = FailureKind::Network;
    std::string reason;
};

/// One page's share of the run: what became of it, and what it adds to the run's outcome.
/// Written only by the login that publishes the page, and read once every login is done.
struct PageReport {
    PageResult result = PageResult::Failed;
    PageFailure failure;
    std::vector<std::string> notes;
    std::size_t bytes = 0;
    int replacements = 0;
    /// The page as the server holds it now, for the site's version.
    std::optional<SitePageVersion> live;
};

/// Whether the server still holds the page at `relativePath` with `size` bytes, as the listing
/// of its folder shows (one listing per folder, however many pages it holds); the size is asked
/// for the page alone only where the listing does not show it. The connection is in the page's
/// folder, and stays there.
bool RemoteHoldsSize(SiteConnection& connection, const std::string& relativePath, long long size) {
    const std::string folder = SiteFolderOf(relativePath);
    const std::string name = SiteNameOf(relativePath);
    if (const std::vector<RemoteEntry>* listing = connection.Listing(folder)) {
        const auto entry = std::find_if(listing->begin(), listing->end(),
                                        [&](const RemoteEntry& e) { return e.name == name; });
        if (entry == listing->end() || entry->kind != RemoteEntry::Kind::File) {
            return false;
        }
        if (entry->size >= 0) {
            return entry->size == size;
        }
    }
    std::string reason;
    CFtpConnection* remote = connection.In(folder, reason);
    long long remoteSize = -1;
    return remote != nullptr && remote->GetFileSize(name, remoteSize) && remoteSize == size;
}

/// Whether the page's public address (the job's base address followed by the page's path)
/// serves exactly the page; true when the job names no address. False with `failure` set
/// otherwise.
bool PageIsLive(const JobSettings& settings, const CPrivatePage& page, PageFailure& failure) {
    const std::string& url = settings.publish.publicUrl;
    if (url.empty()) {
        return true;
    }
    const PublicPageCheck check = CheckPublicPage(url, page.Path(), &page.Identity());
    if (check.verdict == PublicPageCheck::Verdict::Identical) {
        return true;
    }
    failure.kind = check.verdict == PublicPageCheck::Verdict::LocalUnread ? FailureKind::File
                                                                          : FailureKind::Network;
    failure.reason = DescribePublicPageProblem(url, check);
    return false;
}

/// Writes the site's page at `relativePath` (with `settings` the page's own) into the private
/// copy at `pagePath`; false with `report.failure` set when nothing was written. Failures may
/// be raised. Called by several logins at once, each for pages of its own.
using SitePageWriter =
    std::function<bool(const JobSettings& settings, const std::string& relativePath,
                       const std::string& pagePath, PageReport& report)>;

/// Keeps the page's bytes for the site's history (when it keeps any) and adds the page to the
/// run's version; a page that cannot be kept is a note, and the version then is incomplete, so
/// the history leaves it out.
void KeepInHistory(const JobSettings& site, const std::string& relativePath,
                   const CPrivatePage& page, PageReport& report) {
    if (site.publish.keep > 0) {
        try {
            KeepSitePage(site, page.Path(), page.Digest());
        } catch (const CFileException& error) {
            report.notes.push_back(relativePath +
                                   ": the page was not kept in the history: " + error.Describe());
        }
    }
    report.live = SitePageVersion{relativePath, page.Digest()};
}

/// One page of the site, from its source to the server; `uploading` is called before it is
/// sent. Failures of the page come back as Failed with `report.failure` set, or are raised as
/// CFileException; a failed login is raised (CInternetException).
PageResult PublishPage(const JobSettings& site, const std::string& relativePath,
                       const SitePageWriter& write, SiteConnection& connection,
                       const std::function<void()>& uploading, PageReport& report) {
    PageFailure& failure = report.failure;
    std::string& reason = failure.reason;
    const JobSettings settings = SitePageSettings(site, relativePath);
    const std::string fileName = SiteNameOf(relativePath);
    UpdateOutcome pageOutcome;
    const std::unique_ptr<CDestinationLock> lock = LockPublishDestination(settings, pageOutcome);
    report.notes.insert(report.notes.end(), pageOutcome.notes.begin(), pageOutcome.notes.end());
    if (!lock) {
        reason = pageOutcome.reason;
        return PageResult::Failed;
    }
    // The leftovers of killed runs were swept once, before the first page.
    CPrivatePage page(fileName, CPrivatePage::Sweep::None);
    if (!write(settings, relativePath, page.Path(), report)) {
        return PageResult::Failed;
    }
    std::filesystem::create_directories(settings.targetDirectory);
    page.WriteTarget(JoinSitePath(settings.targetDirectory, fileName));
    const PageDigest& digest = page.Digest();
    report.bytes += static_cast<std::size_t>(digest.size);

    CFtpConnection* remote = connection.In(SiteFolderOf(relativePath), reason);
    if (remote == nullptr) {
        return PageResult::Failed;
    }
    if (site.publish.onlyChanged && LastPublishedPage(settings) == digest &&
        RemoteHoldsSize(connection, relativePath, digest.size)) {
        // An unchanged page is checked at its public address too: a file of the same size put
        // there by someone else is found, and the record goes so that the next run uploads.
        if (!PageIsLive(settings, page, failure)) {
            ForgetPublishedPage(settings);
            return PageResult::Failed;
        }
        KeepInHistory(site, relativePath, page, report);
        return PageResult::Unchanged;
    }
    // RemoteHoldsSize may have changed folders: back into the page's own, already judged.
    remote = connection.In(SiteFolderOf(relativePath), reason);
    if (remote == nullptr) {
        return PageResult::Failed;
    }
    uploading();
    // From the first byte sent until the page is known to be there, nothing is known of the
    // remote file.
    ForgetPublishedPage(settings);
    remote->RequireLocalFile(page.Identity());
    if (!remote->PutFileAtomically(page.Path(), fileName, &report.notes)) {
        reason = remote->LastError();
        return PageResult::Failed;
    }
    if (!PageIsLive(settings, page, failure)) {
        return PageResult::Failed;
    }
    try {
        RememberPublishedPage(settings, digest);
    } catch (const CFileException& error) {
        report.notes.push_back(relativePath +
                               ": what was published cannot be remembered: " + error.Describe());
    }
    KeepInHistory(site, relativePath, page, report);
    return PageResult::Published;
}

/// Publishes one page into `report`, whatever happens to it; only a failed login is raised
/// (CInternetException), with the report left empty for the login that takes the page over.
void PublishInto(const JobSettings& site, const std::string& relativePath,
                 const SitePageWriter& write, SiteConnection& connection,
                 const std::function<void()>& uploading, PageReport& report) {
    const auto failed = [&](FailureKind kind, std::string reason) {
        report.result = PageResult::Failed;
        report.failure = {kind, std::move(reason)};
    };
    try {
        report.result = PublishPage(site, relativePath, write, connection, uploading, report);
    } catch (const CInternetException&) {
        report = PageReport{};
        throw;
    } catch (const CFileException& error) {
        failed(FailureKind::File, error.Describe());
    } catch (const std::exception& error) {
        // A page too large for the engine, a target folder that cannot be made, or memory
        // running out.
        failed(FailureKind::File, error.what());
    }
}

/// `pages` ordered by folder, then name: the pages of one folder follow each other, so that
/// the connection changes into each remote folder once.
std::vector<std::string> InFolderOrder(std::vector<std::string> pages) {
    std::stable_sort(pages.begin(), pages.end(), [](const std::string& a, const std::string& b) {
        return SiteFolderOf(a) < SiteFolderOf(b);
    });
    return pages;
}

/// How many failed pages the run's reason names.
constexpr std::size_t kFailuresNamed = 10;

/// The run's failure, once every page had its turn: the counts and each failed page.
void SummariseFailures(const std::vector<std::string>& failures, UpdateOutcome& outcome) {
    if (failures.empty()) {
        return;
    }
    const SiteCounts& counts = *outcome.site;
    outcome.reason = std::to_string(counts.failed) + " of " +
                     std::to_string(counts.published + counts.unchanged + counts.failed) +
                     " pages failed (" + std::to_string(counts.published) + " published, " +
                     std::to_string(counts.unchanged) + " unchanged): ";
    // The reason is one line: a run where a thousand pages failed names the first few, and the
    // notes (the run log) name every one.
    const std::size_t named = std::min(failures.size(), kFailuresNamed);
    for (std::size_t index = 0; index < named; ++index) {
        outcome.reason += (index == 0 ? "" : "; ") + failures[index];
    }
    if (failures.size() > named) {
        outcome.reason += "; and " + std::to_string(failures.size() - named) + " more";
    }
}

}  // namespace

ValueSources SitePageValues(const JobSettings& site, const JobSettings& page,
                            std::time_t runStart) {
    ValueSources values = ValuesForRun(page, runStart);
    values.fileFolder = site.sourcePath;
    return values;
}

bool IsSiteSource(const JobSettings& settings) {
    std::error_code error;
    return !settings.sourcePath.empty() &&
           std::filesystem::is_directory(settings.sourcePath, error);
}

namespace {

/// The version of the site's history (newest first) that `number` names; 0 names the one before
/// the newest. Raises CFileException naming the history when there is none.
const SiteVersion& ChosenSiteVersion(const std::vector<SiteVersion>& history, int number,
                                     const std::string& folder) {
    if (number == 0) {
        if (history.size() >= 2) {
            return history[1];
        }
        throw CFileException(folder, "roll back",
                             history.empty() ? "no version of the site has been kept yet"
                                             : "no version before the newest has been kept");
    }
    for (const SiteVersion& version : history) {
        if (version.number == number) {
            return version;
        }
    }
    throw CFileException(folder, "roll back",
                         "there is no version " + std::to_string(number) + " (see --history)");
}

/// A site run: an update from the source folder, or with `rollback` the pages of that version
/// of the site's history (0: the one before the newest).
UpdateOutcome RunSite(const JobSettings& settings, UpdateTrigger trigger,
                      const StageObserver& onStage, std::optional<int> rollback) {
    const auto began = std::chrono::steady_clock::now();
    UpdateOutcome outcome;
    outcome.trigger = trigger;
    outcome.sourcePath = settings.sourcePath;
    outcome.started = CurrentTime();
    outcome.site = SiteCounts{};
    SiteCounts& counts = *outcome.site;
    std::vector<std::string> failures;
    const auto fail = [&](const std::string& relativePath, const std::string& reason,
                          FailureKind kind = FailureKind::File) {
        // A network failure decides the kind: a scheduled run is then tried again.
        if (outcome.failure == FailureKind::None || kind == FailureKind::Network) {
            outcome.failure = kind;
        }
        ++counts.failed;
        failures.push_back(relativePath + ": " + reason);
        outcome.notes.push_back(relativePath + ": " + reason);
    };
    if (onStage) {
        onStage(UpdateStage::Reading);
    }
    try {
        if (const std::string problem = SiteBaseAddressProblem(settings.publish.publicUrl);
            !problem.empty()) {
            throw CFileException(settings.sourcePath, "publish", problem);
        }
        SiteListing listing;
        SitePageWriter write;
        std::map<std::string, PageDigest> keptPages;
        if (rollback) {
            const std::vector<SiteVersion> history = ReadSiteHistory(settings);
            const SiteVersion chosen =
                ChosenSiteVersion(history, *rollback, SiteHistoryFolder(settings));
            if (const std::string problem = OtherSiteDestinationProblem(chosen, settings);
                !problem.empty()) {
                throw CFileException(SiteHistoryFolder(settings), "roll back", problem);
            }
            for (const SitePageVersion& page : chosen.pages) {
                listing.pages.push_back(page.path);
                keptPages[page.path] = page.page;
            }
            outcome.rolledBackVersion = chosen.number;
            outcome.rolledBackPublished = chosen.published;
            outcome.notes.push_back("Rolled back to version " + std::to_string(chosen.number) +
                                    " of " + LocalTimestamp(chosen.published));
            write = [&](const JobSettings&, const std::string& relativePath,
                        const std::string& pagePath, PageReport&) {
                const PageDigest& digest = keptPages.at(relativePath);
                // A kept page that no longer has its recorded digest is refused, never published.
                CopyCheckedPage(KeptSitePagePath(settings, digest), digest, pagePath);
                return true;
            };
        } else {
            if (settings.replaceEnabled != 0) {
                // A malformed pattern is refused before any page is touched, as for one page.
                // A job refuses a malformed rule 1 too, however it is run (its file, the window's
                // page of it); the settings file's rule 1 keeps the reading it always had.
                if (std::string refused = RefusedRulesReason(settings, !settings.job.empty());
                    !refused.empty()) {
                    outcome.failure = FailureKind::Pattern;
                    outcome.reason = std::move(refused);
                    return outcome;
                }
                for (std::string& warning : PatternWarnings(settings)) {
                    outcome.notes.push_back(std::move(warning));
                }
            }
            listing =
                ListSitePages(settings.sourcePath, {SplitPatternList(settings.publish.include),
                                                    SplitPatternList(settings.publish.exclude)});
            const std::time_t runStart = outcome.started;
            write = [&settings, runStart](const JobSettings& page, const std::string&,
                                          const std::string& pagePath, PageReport& report) {
                CFile file;
                OpenSourceFile(file, page.sourcePath);
                const std::string source = file.ReadWhole();
                file.Close();
                if (!RewritePageInto(settings, page, source, pagePath, runStart,
                                     report.replacements, report.failure.reason)) {
                    report.failure.kind = FailureKind::Pattern;
                    return false;
                }
                return true;
            };
        }
        for (const SkippedSiteEntry& skipped : listing.skipped) {
            fail(skipped.relativePath, skipped.reason);
        }
        if (onStage && !listing.pages.empty()) {
            onStage(UpdateStage::Uploading);
        }
        if (!listing.pages.empty()) {
            // Once per run, not once per page: a site of a thousand pages lists the folder of
            // private pages once.
            RemoveLeftoverPrivatePages();
        }
        SiteLogins logins(settings);
        std::optional<std::string> loginFailure;
        const std::vector<std::string> pages = InFolderOrder(listing.pages);
        std::vector<PageReport> reports(pages.size());
        std::vector<std::string> runNotes;
        logins.PublishAll(
            pages,
            [&](SiteConnection& connection, std::size_t at,
                const std::function<void()>& uploading) {
                PublishInto(settings, pages[at], write, connection, uploading, reports[at]);
            },
            [&](std::size_t at, const CInternetException& error) {
                // No login: no page can go up, and trying again per page would only wait.
                reports[at] = PageReport{};
                reports[at].failure = {FailureKind::Network, error.what()};
            },
            runNotes);
        if (const std::optional<CInternetException> refused = logins.Gate().Failure();
            refused && !logins.Gate().AnyLoggedIn()) {
            loginFailure = refused->what();
            outcome.refusedPeer = refused->refusedPeer();
        }
        // Every login is done: the pages add to the run in their own order, whichever login
        // published which, so that the run log reads the same however the work was shared.
        for (std::string& note : logins.Listings().TakeNotes()) {
            outcome.notes.push_back(std::move(note));
        }
        outcome.notes.insert(outcome.notes.end(), runNotes.begin(), runNotes.end());
        std::vector<std::string> publishedHere;
        std::vector<SitePageVersion> live;
        for (std::size_t at = 0; at < pages.size(); ++at) {
            PageReport& report = reports[at];
            outcome.notes.insert(outcome.notes.end(), report.notes.begin(), report.notes.end());
            outcome.bytes += report.bytes;
            outcome.replacements += report.replacements;
            if (report.live) {
                live.push_back(std::move(*report.live));
            }
            switch (report.result) {
                case PageResult::Published:
                    ++counts.published;
                    publishedHere.push_back(pages[at]);
                    break;
                case PageResult::Unchanged:
                    ++counts.unchanged;
                    publishedHere.push_back(pages[at]);
                    break;
                case PageResult::Failed:
                    fail(pages[at], report.failure.reason, report.failure.kind);
                    break;
            }
        }
        SiteConnection& connection = logins.Any();
        // The pages this job published here before, with those it holds now: what DELETE may
        // remove once their source is gone, and never anything else.
        std::set<std::string> record = ReadSiteRecord(settings);
        record.insert(publishedHere.begin(), publishedHere.end());
        std::vector<std::string> gone;
        for (const std::string& relativePath : record) {
            if (SitePageSourceIsGone(settings, relativePath)) {
                gone.push_back(relativePath);
            }
        }
        if (rollback) {
            // A roll back publishes a version's pages and removes nothing.
            gone.clear();
        }
        if (!gone.empty() && !settings.publish.deleteRemoved) {
            outcome.notes.push_back(std::to_string(gone.size()) +
                                    (gone.size() == 1 ? " page whose source is gone was"
                                                      : " pages whose source is gone were") +
                                    " left on the server (DELETE=1 removes them)");
        } else {
            for (const std::string& relativePath : gone) {
                if (loginFailure) {
                    break;
                }
                std::string reason;
                try {
                    std::vector<std::string> notes;
                    const RemovalResult removal =
                        RemoveSitePage(settings, relativePath, connection, notes, reason);
                    for (std::string& note : logins.Listings().TakeNotes()) {
                        outcome.notes.push_back(std::move(note));
                    }
                    outcome.notes.insert(outcome.notes.end(), notes.begin(), notes.end());
                    switch (removal) {
                        case RemovalResult::Removed:
                            ++counts.removed;
                            record.erase(relativePath);
                            break;
                        case RemovalResult::AlreadyGone:
                        case RemovalResult::NotTheJobs:
                            record.erase(relativePath);
                            break;
                        case RemovalResult::NotKnown:
                            break;
                        case RemovalResult::Failed:
                            fail(relativePath, reason, FailureKind::Network);
                            break;
                    }
                } catch (const CInternetException& error) {
                    loginFailure = error.what();
                    outcome.refusedPeer = error.refusedPeer();
                    fail(relativePath, *loginFailure, FailureKind::Network);
                }
            }
        }
        try {
            WriteSiteRecord(settings, record);
        } catch (const CFileException& error) {
            outcome.notes.push_back("The pages published to the site cannot be remembered: " +
                                    error.Describe());
        }
        // A run that changed the site is a version of it: the pages it published or found
        // unchanged. A run that changed nothing adds none.
        if (counts.published > 0 || counts.removed > 0 || rollback) {
            try {
                AddSiteVersion(settings, std::move(live), counts.published, outcome.started,
                               settings.publish.keep);
            } catch (const CFileException& error) {
                outcome.notes.push_back("The site was not kept in the history: " +
                                        error.Describe());
            }
        }
        SummariseFailures(failures, outcome);
    } catch (const CFileException& error) {
        outcome.failure = FailureKind::File;
        outcome.reason = error.Describe();
    }
    outcome.duration = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - began);
    return outcome;
}

}  // namespace

UpdateOutcome RunSiteUpdate(const JobSettings& settings, UpdateTrigger trigger,
                            const StageObserver& onStage) {
    return RunSite(settings, trigger, onStage, std::nullopt);
}

UpdateOutcome RunSiteRollback(const JobSettings& settings, int version,
                              const StageObserver& onStage) {
    return RunSite(settings, UpdateTrigger::Rollback, onStage, version);
}
