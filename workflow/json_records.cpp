/*
 * Builds the one-line JSON records for runs, published page versions, site versions, dry-run pages
 * and summaries, and listed jobs. Each function fills a fresh JsonObject in a fixed key order and
 * returns its text, so every record of one kind has the same keys in the same order. An empty job
 * name is written as null throughout. Nested arrays and objects are built as text first and
 * inserted with AddRaw.
 */
#include "workflow/json_records.h"

#include <ctime>
#include <filesystem>

#include "platform/local_clock.h"
#include "resources/app_version.h"
#include "transfer/public_page_check.h"
#include "workflow/json_lines.h"
#include "workflow/page_history.h"
#include "workflow/site_history.h"

namespace {

// An empty name stands for the unnamed job and is written as JSON null rather than an empty
// string.
std::optional<std::string> JobOrNull(const std::string& job) {
    return job.empty() ? std::nullopt : std::optional<std::string>(job);
}

}  // namespace

std::string RunJson(const UpdateOutcome& outcome, const JobSettings& settings) {
    // The outcome's own source and job take precedence; the settings fill in only when the outcome
    // left them empty.
    const std::string& source =
        outcome.sourcePath.empty() ? settings.sourcePath : outcome.sourcePath;
    JsonObject json;
    // reason is written empty for a completed run, so it carries text only for outcomes that did
    // not complete.
    json.Add("job", JobOrNull(outcome.job.empty() ? settings.job : outcome.job))
        .Add("settings", settings.settingsPath)
        .Add("outcome", OutcomeWord(outcome))
        .Add("reason", outcome.Completed() ? std::string() : outcome.reason)
        .Add("time", IsoTimestamp(outcome.started))
        .Add("trigger", TriggerName(outcome.trigger))
        .Add("source", source)
        .Add("page", std::filesystem::path(source).filename().string())
        .Add("bytes", static_cast<std::int64_t>(outcome.bytes))
        .Add("replacements", outcome.replacements)
        .Add("duration_ms", static_cast<std::int64_t>(outcome.duration.count()))
        .Add("public_url", PublicAddressForDisplay(settings.publish.publicUrl))
        .Add("live", !outcome.liveAddress.empty())
        .Add("notes", outcome.notes)
        .Add("version", AppVersion());
    return json.Text();
}

// Makes a record, in the same shape as a real run, for a job whose file could not be used. It is a
// fresh outcome marked as a file failure from the command line, timed now, with settings holding
// only the job name and file path, so source and page come out empty.
std::string BrokenJobRunJson(const std::string& job, const std::string& path,
                             const std::string& reason) {
    UpdateOutcome outcome;
    outcome.job = job;
    outcome.trigger = UpdateTrigger::CommandLine;
    outcome.failure = FailureKind::File;
    outcome.reason = reason;
    outcome.started = CurrentTime();
    JobSettings settings;
    settings.job = job;
    settings.settingsPath = path;
    return RunJson(outcome, settings);
}

std::string HistoryVersionJson(const HistoryVersion& version, const std::string& job, bool live) {
    JsonObject json;
    json.Add("job", JobOrNull(job))
        .Add("version", version.number)
        .Add("time", IsoTimestamp(version.published))
        .Add("size", static_cast<std::int64_t>(version.page.size))
        .Add("sha256", version.page.sha256)
        .Add("replacements", version.replacements)
        .Add("live", live);
    return json.Text();
}

std::string SiteVersionJson(const SiteVersion& version, const std::string& job, bool live) {
    JsonObject json;
    json.Add("job", JobOrNull(job))
        .Add("version", version.number)
        .Add("time", IsoTimestamp(version.published))
        .Add("pages", static_cast<std::int64_t>(version.pages.size()))
        .Add("changed", version.changed)
        .Add("live", live);
    return json.Text();
}

namespace {

/// "[a,b]" of JSON objects.
std::string JsonArrayOf(const std::vector<std::string>& objects) {
    // array.size() > 1 means an object already follows the "[", so a comma goes before the next
    // one; an empty list gives "[]".
    std::string array = "[";
    for (const std::string& object : objects) {
        array += (array.size() > 1 ? "," : "") + object;
    }
    return array + "]";
}

}  // namespace

// Each entry of page.rules is inserted as it is through JsonArrayOf and AddRaw, so each entry must
// already be JSON.
std::string SiteDryRunPageJson(const JobSettings& site, const SiteDryRunPage& page) {
    JsonObject json;
    json.Add("job", JobOrNull(site.job))
        .Add("settings", site.settingsPath)
        .Add("dry_run", true)
        .Add("time", IsoTimestamp(CurrentTime()))
        .Add("record", "page")
        .Add("outcome", page.outcome)
        .Add("reason", page.reason)
        .Add("source", page.source)
        .Add("page", page.page)
        .AddRaw("rules", JsonArrayOf(page.rules))
        .Add("compared_with", page.comparedWith)
        .Add("changed", page.changed)
        .Add("diff", page.diff)
        .Add("remove", page.remove);
    return json.Text();
}

std::string SiteDryRunSummaryJson(const JobSettings& site, const std::string& outcome,
                                  const std::string& reason, const std::vector<std::string>& rules,
                                  const SiteDryRunCounts& counts) {
    JsonObject json;
    // pages counts changed, unchanged and failed pages but not gone ones: 3 changed, 5 unchanged,
    // 1 failed and 2 gone give pages 9.
    json.Add("job", JobOrNull(site.job))
        .Add("settings", site.settingsPath)
        .Add("dry_run", true)
        .Add("time", IsoTimestamp(CurrentTime()))
        .Add("record", "summary")
        .Add("outcome", outcome)
        .Add("reason", reason)
        .Add("source", site.sourcePath)
        .AddRaw("rules", JsonArrayOf(rules))
        .Add("pages", counts.changed + counts.unchanged + counts.failed)
        .Add("changed", counts.changed)
        .Add("unchanged", counts.unchanged)
        .Add("failed", counts.failed)
        .Add("gone", counts.gone)
        .Add("remove", counts.removed);
    return json.Text();
}

namespace {

/// The run log's "2026-12-13 03:00:00 Error: <reason>" as {"time","outcome","reason"}.
std::string LastRunJson(const UpdateOutcome& last) {
    // A completed run's reason is written empty, the same way RunJson writes it.
    JsonObject json;
    json.Add("time", IsoTimestamp(last.started))
        .Add("outcome", OutcomeWord(last))
        .Add("reason", last.Completed() ? std::string() : last.reason);
    return json.Text();
}

}  // namespace

// schedule goes through the optional overload and becomes null when absent, and next and last are
// written as null the same way, so every record has all seven keys.
std::string JobJson(const std::string& job, const std::string& file, bool enabled,
                    const std::optional<std::string>& schedule,
                    const std::optional<std::time_t>& next,
                    const std::optional<UpdateOutcome>& lastRun, const std::string& error) {
    JsonObject json;
    json.Add("job", job).Add("file", file).Add("enabled", enabled).Add("schedule", schedule);
    if (next) {
        json.Add("next", IsoTimestamp(*next));
    } else {
        json.AddNull("next");
    }
    if (lastRun) {
        // The last run is nested as an object built by LastRunJson, with its own time, outcome and
        // reason.
        json.AddRaw("last", LastRunJson(*lastRun));
    } else {
        json.AddNull("last");
    }
    json.Add("error", error);
    return json.Text();
}
