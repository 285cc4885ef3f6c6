#pragma once

#include <ostream>
#include <string>

#include "workflow/job_settings.h"
#include "workflow/json_records.h"

struct RewriteRule;
struct RuleCount;

/// Rewrites the page of `settings` exactly as an update would and writes nothing and uploads
/// nothing. Prints to `out`, for the page: each rule with its count (or why it did not run) and
/// its pattern's findings, then the unified diff from the page last published (the job's
/// newest kept page), else the current target file, else nothing, to the page this run would
/// publish; `label` names the page in the first line. Reasons that stop the page go to `errors`.
///
/// Returns kExitCompleted, kExitFailed when the source cannot be read or a rule fails (a
/// must-match rule that finds nothing, a value that cannot be given, a stopped pattern), or
/// kExitUsage when a rule's pattern is refused as malformed.
///
/// With ResultFormat::Json it prints one JSON object instead (nothing on `errors`): job (null
/// for a settings file), settings, dry_run (true), outcome ("Completed": the page would be
/// published as changed; "Unchanged": it equals the page it is compared with; "Error"),
/// reason, time, source, page, rules (each: rule, pattern, enabled, replacements or null when
/// it did not run, findings with kind, column, problem and reading), compared_with (what the
/// page is compared with; null when it did not get that far), changed and diff (the unified
/// diff, "" when none).
///
/// A folder as the source is a site: see DryRunSite.
int DryRunPage(const JobSettings& settings, const std::string& label, bool refuseFirstRule,
               std::ostream& out, std::ostream& errors, ResultFormat format = ResultFormat::Lines);

/// The whole of the regular file at `path`: what a dry run compares its page with (a kept page,
/// the target file). Raises CFileException, also for anything but a regular file.
std::string ReadRegularFile(const std::string& path);

/// "Rule 2 ("pattern"): 3 replacements" (or why it did not run) and the pattern's findings, one
/// per line: how a dry run shows a rule. `count` is null when the rule did not run.
void PrintDryRunRule(const RewriteRule& rule, int number, const RuleCount* count,
                     std::ostream& out);

/// The JSON object of one rule in a dry run: its number, pattern, enabled, replacements (null
/// when it did not run; `count` null) and findings (kind, column from 1, problem, reading).
std::string DryRunRuleJson(const RewriteRule& rule, int number, const RuleCount* count);
