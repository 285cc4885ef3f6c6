#pragma once

#include <optional>
#include <string>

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
/// time, pages (how many the version holds), changed (how many of them its run published).
std::string SiteVersionJson(const SiteVersion& version, const std::string& job);

/// The JSON object of one job of the jobs folder for --list-jobs --json: job, file, enabled,
/// schedule ("Daily 03:00:00", "Hourly at :15:00"; null for a broken job), next (ISO 8601;
/// null when disabled, broken or never due), last (the latest run in the run log as an object
/// with time, outcome and reason; null when none), error (why the file cannot be used; "" when
/// it can). `lastRun` is the job's latest run as the run log tells it.
std::string JobJson(const std::string& job, const std::string& file, bool enabled,
                    const std::optional<std::string>& schedule,
                    const std::optional<std::time_t>& next,
                    const std::optional<UpdateOutcome>& lastRun, const std::string& error);
