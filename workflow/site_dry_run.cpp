/*
 * Shows what a site run would do without writing or uploading anything: it lists the site's pages,
 * rewrites each one as a run would, and diffs the result against the last published version or the
 * target file. DryRunSite drives the whole pass. Early refusals go through `stop`, and each page
 * goes through `emit` as a block of text or one JSON line. Failed pages are counted and named, and
 * the pages in the site record whose source is gone are reported last. Rule totals come only from
 * pages that rewrote without error, and the summary and exit status are chosen from the counts at
 * the end.
 */
#include "workflow/site_dry_run.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "platform/file.h"
#include "platform/file_exception.h"
#include "platform/local_clock.h"
#include "platform/printable_text.h"
#include "platform/source_file.h"
#include "workflow/dry_run.h"
#include "workflow/pattern_check.h"
#include "workflow/rule_run.h"
#include "workflow/run_once.h"
#include "workflow/site_history.h"
#include "workflow/site_page_settings.h"
#include "workflow/site_pages.h"
#include "workflow/site_record.h"
#include "workflow/site_removal.h"
#include "workflow/site_run.h"
#include "workflow/unified_diff.h"
#include "workflow/update_outcome.h"
#include "workflow/update_run.h"

namespace {

/// Reads and rewrites the site's page at `relativePath` as a site run does (see SitePageValues).
/// File errors raise
/// CFileException; rules that fail come back with their failure.
RulesOutcome RewriteSitePage(const JobSettings& site, const JobSettings& page,
                             std::time_t runStart) {
    // The source is read whole before any rule runs, so a file error raises before rules are
    // tried.
    CFile file;
    OpenSourceFile(file, page.sourcePath);
    std::string source = file.ReadWhole();
    file.Close();
    // With the replacement off, the result holds the text and no rule entries, so nothing is
    // counted for this page.
    if (site.replaceEnabled == 0) {
        RulesOutcome unchanged;
        unchanged.text = std::move(source);
        return unchanged;
    }
    return RunRules(std::move(source), RulesOf(site), SitePageValues(site, page, runStart));
}

/// What a page of the site is compared with.
struct EarlierSitePage {
    std::string text;
    std::string label;
    std::string description;
};

/// The page last published at `relativePath` (the newest kept version of the site holding it),
/// else the page in the target folder, else nothing.
EarlierSitePage FindEarlierSitePage(const JobSettings& site, const JobSettings& page,
                                    const std::string& relativePath,
                                    const std::vector<SiteVersion>& history) {
    EarlierSitePage earlier;
    // The labels follow the unified diff convention: "a/" for the earlier side, "b/" for the
    // rewritten side.
    earlier.label = "a/" + relativePath;
    // Only the newest version holding the page counts: an older one was not the last published.
    const SitePageVersion* newest = nullptr;
    const SiteVersion* holder = nullptr;
    // The history is searched in its own order and the first version holding the path wins; the
    // inner break stops at the page, the outer one at that version.
    for (const SiteVersion& version : history) {
        for (const SitePageVersion& kept : version.pages) {
            if (kept.path == relativePath) {
                newest = &kept;
                holder = &version;
                break;
            }
        }
        if (newest != nullptr) {
            break;
        }
    }
    if (newest != nullptr) {
        try {
            earlier.text = ReadRegularFile(KeptSitePagePath(site, newest->page));
            earlier.description = "the page last published (version " +
                                  std::to_string(holder->number) + " of " +
                                  LocalTimestamp(holder->published) + ")";
            return earlier;
        } catch (const CFileException&) {
            // A kept page that cannot be read: the target is the next best thing.
        }
    }
    const std::string target = JoinSitePath(page.targetDirectory, SiteNameOf(relativePath));
    std::error_code error;
    if (std::filesystem::is_regular_file(target, error)) {
        try {
            earlier.text = ReadRegularFile(target);
            earlier.description = "the current target \"" + target + "\"";
            return earlier;
        } catch (const CFileException&) {
        }
    }
    // With nothing earlier, the diff compares an empty text labelled "/dev/null", so the whole
    // page shows as added.
    earlier.text.clear();
    earlier.label = "/dev/null";
    earlier.description = "nothing (no page was published or written yet)";
    return earlier;
}

/// Adds the replacements of `ran` to the site's totals, rule by rule.
void AddCounts(const RulesOutcome& ran, std::vector<std::optional<RuleCount>>& totals) {
    // The loop runs only over indices that both sizes allow. A total stays unset until some page
    // reports its rule, so an unset total means that no page counted that rule.
    for (std::size_t index = 0; index < ran.rules.size() && index < totals.size(); ++index) {
        if (!totals[index]) {
            totals[index] = RuleCount{};
        }
        totals[index]->replacements += ran.rules[index].replacements;
    }
}

std::string Pages(int count) {
    // Pages(1) gives "1 page" and Pages(3) gives "3 pages".
    return GroupDigits(static_cast<std::size_t>(count)) + (count == 1 ? " page" : " pages");
}

/// "3 pages would change, 5 unchanged, 1 failed; 2 pages whose source is gone ...".
std::string DescribeCounts(const SiteDryRunCounts& counts, bool deleteRemoved) {
    std::string text = Pages(counts.changed) + " would change, " +
                       GroupDigits(static_cast<std::size_t>(counts.unchanged)) + " unchanged, " +
                       GroupDigits(static_cast<std::size_t>(counts.failed)) + " failed";
    if (counts.gone > 0) {
        text += "; " + Pages(counts.gone) + " whose source is gone " +
                (deleteRemoved ? "would be removed where the server holds them as this job "
                                 "published them"
                               : "would stay on the server (DELETE=1 removes them)");
    }
    return text;
}

/// The reason of a failed dry run: how many pages fail and the first of them.
std::string DescribeFailures(const std::vector<std::string>& failures) {
    // With 13 failures, the first 10 are joined by "; " and "; and 3 more" follows.
    constexpr std::size_t kNamed = 10;
    std::string reason = Pages(static_cast<int>(failures.size())) + " would fail: ";
    for (std::size_t index = 0; index < failures.size() && index < kNamed; ++index) {
        reason += (index == 0 ? "" : "; ") + failures[index];
    }
    if (failures.size() > kNamed) {
        reason += "; and " + std::to_string(failures.size() - kNamed) + " more";
    }
    return reason;
}

}  // namespace

int DryRunSite(const JobSettings& settings, const std::string& label, bool refuseFirstRule,
               std::ostream& out, std::ostream& errors, ResultFormat format) {
    const bool json = format == ResultFormat::Json;
    const std::vector<RewriteRule> rules = RulesOf(settings);
    const bool rewriting = settings.replaceEnabled != 0;
    std::vector<std::optional<RuleCount>> totals(rules.size());
    SiteDryRunCounts counts;

    // ruleJsons is empty when the replacement is off, so the JSON summaries then carry no rule
    // objects.
    const auto ruleJsons = [&] {
        std::vector<std::string> objects;
        if (rewriting) {
            for (std::size_t index = 0; index < rules.size(); ++index) {
                objects.push_back(DryRunRuleJson(rules[index], static_cast<int>(index) + 1,
                                                 totals[index] ? &*totals[index] : nullptr));
            }
        }
        return objects;
    };
    const auto printRules = [&] {
        for (std::size_t index = 0; index < rules.size(); ++index) {
            PrintDryRunRule(rules[index], static_cast<int>(index) + 1,
                            totals[index] ? &*totals[index] : nullptr, out);
        }
    };
    // A site that cannot be looked at: nothing of it is read.
    const auto stop = [&](const std::string& reason, int status) {
        // `stop` is called only before any page is read, so the totals it prints are still unset.
        // In JSON the refusal is one summary line on `out` with outcome "Error"; in text the rules
        // go to `out` and the reason to `errors`.
        if (json) {
            out << SiteDryRunSummaryJson(settings, "Error", reason, ruleJsons(), counts) << "\n"
                << std::flush;
        } else {
            if (rewriting) {
                printRules();
            }
            errors << "tidewell: " << PrintableText(reason) << "\n";
        }
        return status;
    };

    if (!json) {
        out << "Site " << PrintableText(label) << ": \"" << PrintableText(settings.sourcePath)
            << "\"\n";
    }
    if (rewriting) {
        // Refused rules end with kExitUsage, while a bad base address or a failed listing ends
        // with kExitFailed, so the status tells a bad request from a failed look.
        if (std::string refused = RefusedRulesReason(settings, refuseFirstRule); !refused.empty()) {
            return stop(refused, kExitUsage);
        }
    }
    if (const std::string problem = SiteBaseAddressProblem(settings.publish.publicUrl);
        !problem.empty()) {
        return stop(CFileException(settings.sourcePath, "publish", problem).Describe(),
                    kExitFailed);
    }
    SiteListing listing;
    try {
        listing = ListSitePages(settings.sourcePath, {SplitPatternList(settings.publish.include),
                                                      SplitPatternList(settings.publish.exclude)});
    } catch (const CFileException& error) {
        return stop(error.Describe(), kExitFailed);
    }
    if (!json && !rewriting) {
        out << "The replacement is off: the pages are published as read.\n";
    }

    const std::vector<SiteVersion> history = ReadSiteHistory(settings);
    // The start time is read once here, so every page's rewrite sees the same time value.
    const std::time_t runStart = CurrentTime();
    std::vector<std::string> failures;
    const auto emit = [&](const SiteDryRunPage& page) {
        if (json) {
            out << SiteDryRunPageJson(settings, page) << "\n";
            return;
        }
        out << "Page \"" << PrintableText(page.page) << "\": ";
        if (page.outcome == "Error") {
            out << "Error: " << PrintableText(page.reason) << "\n";
        } else if (page.outcome == "Gone") {
            out << "its source is gone; "
                << (page.remove ? "the run would remove it from the server, where the server "
                                  "holds it as this job published it"
                                : "it would stay on the server (DELETE=1 removes it)")
                << "\n";
        } else {
            out << "compared with " << PrintableText(*page.comparedWith) << ": "
                << (page.changed ? "the page would change" : "no change") << "\n"
                << page.diff;
        }
    };

    // Entries the listing skipped count as failed pages before any page is rewritten, so they lead
    // the failure list.
    for (const SkippedSiteEntry& skipped : listing.skipped) {
        SiteDryRunPage page;
        page.page = skipped.relativePath;
        page.source = JoinSitePath(settings.sourcePath, skipped.relativePath);
        page.outcome = "Error";
        page.reason = skipped.reason;
        ++counts.failed;
        failures.push_back(skipped.relativePath + ": " + skipped.reason);
        emit(page);
    }
    for (const std::string& relativePath : listing.pages) {
        const JobSettings pageSettings = SitePageSettings(settings, relativePath);
        SiteDryRunPage page;
        page.page = relativePath;
        page.source = pageSettings.sourcePath;
        RulesOutcome rewritten;
        try {
            rewritten = RewriteSitePage(settings, pageSettings, runStart);
        } catch (const CFileException& error) {
            page.reason = error.Describe();
        } catch (const std::exception& error) {
            // A page too large for the engine, or memory running out.
            page.reason = error.what();
        }
        if (page.reason.empty() && rewriting) {
            for (std::size_t index = 0; index < rules.size(); ++index) {
                const RuleCount* count = nullptr;
                // A rule's count shows for a page when the rewrite did not fail, or when that rule
                // replaced something before the failure; every other rule shows no count.
                if (index < rewritten.rules.size() &&
                    (!rewritten.Failed() || rewritten.rules[index].replacements > 0)) {
                    count = &rewritten.rules[index];
                }
                page.rules.push_back(
                    DryRunRuleJson(rules[index], static_cast<int>(index) + 1, count));
            }
        }
        // A failed rule turns the page into an error even though part of it was rewritten, and its
        // counts never reach the totals.
        if (page.reason.empty() && rewritten.Failed()) {
            page.reason = rewritten.failure;
        }
        if (!page.reason.empty()) {
            page.outcome = "Error";
            ++counts.failed;
            failures.push_back(relativePath + ": " + page.reason);
            emit(page);
            continue;
        }
        // Totals are gathered only here, after every erroneous page has left the loop through
        // continue.
        AddCounts(rewritten, totals);
        const EarlierSitePage earlier =
            FindEarlierSitePage(settings, pageSettings, relativePath, history);
        page.diff = UnifiedDiff(earlier.text, rewritten.text, earlier.label, "b/" + relativePath);
        page.comparedWith = earlier.description;
        // An empty diff is the only sign of no change: the earlier text and the rewritten text
        // compared equal.
        page.changed = !page.diff.empty();
        page.outcome = page.changed ? "Completed" : "Unchanged";
        ++(page.changed ? counts.changed : counts.unchanged);
        emit(page);
    }

    // The pages this job published and whose source is gone, by the record a run reads: what
    // DELETE=1 may remove, once the server shows each as the job published it.
    for (const std::string& relativePath : ReadSiteRecord(settings)) {
        // Record pages whose source still exists are left out, so only pages with a gone source
        // are reported.
        if (!SitePageSourceIsGone(settings, relativePath)) {
            continue;
        }
        SiteDryRunPage page;
        page.page = relativePath;
        page.source = JoinSitePath(settings.sourcePath, relativePath);
        page.outcome = "Gone";
        page.remove = settings.publish.deleteRemoved;
        ++counts.gone;
        // `removed` counts only the gone pages that DELETE=1 would remove; with deleteRemoved off
        // it stays zero while `gone` still counts them.
        counts.removed += page.remove ? 1 : 0;
        emit(page);
    }

    const std::string reason = failures.empty() ? std::string() : DescribeFailures(failures);
    if (json) {
        // With no failures, nothing changed and 2 gone pages, DELETE on gives "Completed" and
        // DELETE off gives "Unchanged".
        const std::string outcome = !failures.empty()                          ? "Error"
                                    : counts.changed > 0 || counts.removed > 0 ? "Completed"
                                                                               : "Unchanged";
        out << SiteDryRunSummaryJson(settings, outcome, reason, ruleJsons(), counts) << "\n"
            << std::flush;
    } else {
        if (rewriting) {
            out << "Over all pages:\n";
            printRules();
        }
        out << "Site: " << DescribeCounts(counts, settings.publish.deleteRemoved) << "\n";
        if (!reason.empty()) {
            errors << "tidewell: " << PrintableText(reason) << "\n";
        }
        out << "Nothing was written or uploaded (dry run).\n" << std::flush;
    }
    // Gone pages never change the exit status; only failed or skipped pages give kExitFailed.
    return failures.empty() ? kExitCompleted : kExitFailed;
}
