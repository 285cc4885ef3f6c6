#pragma once

#include <optional>
#include <string>
#include <vector>

#include "workflow/job_settings.h"
#include "workflow/update_outcome.h"

struct HistoryVersion;

/// How a command without a window prints its results: the lines a person reads, or one JSON
/// object per run, job or kept page (--json).
enum class ResultFormat { Lines, Json };

/// The JSON object of one run, the line --run-once --json prints and the body a web hook
/// receives. Its keys, always present and in this order:
///   job          the job's name, or null for a settings file (--settings, the window's own)
///   settings     the settings or job file the run came from
///   outcome      "Completed", "Unchanged" or "Error"
///   reason       why it failed; "" when it did not
///   time         when it started, ISO 8601 in local time with the offset from UTC
///   trigger      "schedule", "immediate", "retry", "command line", "roll back", "source changed"
///   source       the source file
///   page         the published file's name
///   bytes        bytes of the page; replacements: the matches replaced
///   duration_ms  how long the run took
///   public_url   the page's public address (a password in it as "***"), "" when none is set
///   live         the public address served exactly the uploaded page
///   notes        the run log's notes of the run
///   version      Tidewell's version
std::string RunJson(const UpdateOutcome& outcome, const JobSettings& settings);

/// The JSON object of a run that could not start: a job file that cannot be used. The keys of
/// RunJson, with "Error", `reason` and the current time.
std::string BrokenJobRunJson(const std::string& job, const std::string& path,
                             const std::string& reason);

/// The JSON object of one kept page: job (null for a settings file), version, time, size,
/// sha256, replacements, live (the newest kept page, the one the job last published).
std::string HistoryVersionJson(const HistoryVersion& version, const std::string& job, bool live);

struct SiteVersion;

/// The JSON object of one kept version of a site: job (null for a settings file), version,
/// time, pages (how many the version holds), changed (how many of them its run published), live
/// (the newest version, published where the settings publish now).
std::string SiteVersionJson(const SiteVersion& version, const std::string& job, bool live);

/// What a dry run of a site found for one page.
struct SiteDryRunPage {
    /// The page's path below the site folder, and its source file.
    std::string page;
    std::string source;
    /// "Completed" (it would be published as changed), "Unchanged", "Error" or "Gone" (the job
    /// published it and its source is gone).
    std::string outcome;
    std::string reason;
    /// JSON objects of the rules as they ran on this page (see DryRunRuleJson).
    std::vector<std::string> rules;
    std::optional<std::string> comparedWith;
    bool changed = false;
    std::string diff;
    /// The run would remove it from the server (its source is gone and the job says DELETE).
    bool remove = false;
};

/// The JSON object of one page of a site's dry run (--dry-run --json). Its keys, in order:
///   job, settings, dry_run (true), time    as for a page's dry run
///   record         "page"
///   outcome        "Completed", "Unchanged", "Error" or "Gone"
///   reason         why it fails; "" when it does not
///   source         the page's source file
///   page           the page's path below the site folder ("news/2026.html")
///   rules          each rule as it ran on this page (rule, pattern, enabled, replacements or
///                  null when it did not run, findings); [] for a page that was not read
///   compared_with  what the page is compared with; null when it did not get that far
///   changed, diff  whether it would change, and the unified diff ("" when none)
///   remove         "Gone" with DELETE=1: the run would remove it, when the server still
///                  holds it as this job published it; false otherwise
std::string SiteDryRunPageJson(const JobSettings& site, const SiteDryRunPage& page);

/// The counts of a site's dry run.
struct SiteDryRunCounts {
    int changed = 0;
    int unchanged = 0;
    int failed = 0;
    int gone = 0;
    int removed = 0;
};

/// The JSON object that ends a site's dry run. Its keys, in order:
///   job, settings, dry_run (true), time    as for a page's dry run
///   record     "summary"
///   outcome    "Error" when any page fails or the run cannot start, "Completed" when a page
///              would change or be removed, else "Unchanged"
///   reason     the failures ("" when none)
///   source     the site folder
///   rules      each rule with its replacements over all pages (null when it did not run)
///   pages      the pages picked (including those that fail)
///   changed, unchanged, failed    how many of them would change, would not, fail
///   gone       pages this job published whose source is gone
///   remove     how many of those the run would remove (0 without DELETE=1)
std::string SiteDryRunSummaryJson(const JobSettings& site, const std::string& outcome,
                                  const std::string& reason, const std::vector<std::string>& rules,
                                  const SiteDryRunCounts& counts);

/// The JSON object of one job of the jobs folder for --list-jobs --json: job, file, enabled,
/// schedule ("Daily 03:00:00", "Hourly at :15:00"; null for a broken job), next (ISO 8601;
/// null when disabled, broken or never due), last (the latest run in the run log as an object
/// with time, outcome and reason; null when none), error (why the file cannot be used; "" when
/// it can). `lastRun` is the job's latest run as the run log tells it.
std::string JobJson(const std::string& job, const std::string& file, bool enabled,
                    const std::optional<std::string>& schedule,
                    const std::optional<std::time_t>& next,
                    const std::optional<UpdateOutcome>& lastRun, const std::string& error);
