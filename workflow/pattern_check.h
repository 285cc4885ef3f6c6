#pragma once

#include <string>
#include <vector>

#include "regex/pattern_findings.h"
#include "workflow/job_settings.h"

/// The findings of `rule`'s pattern with its flags (see FindPatternFindings).
std::vector<PatternFinding> RuleFindings(const RewriteRule& rule);

/// Why the rules of `settings` may not run: the first malformed construct of an applied rule's
/// pattern, naming the rule and the column; rule 1 only when `includingFirst` (a job file's rule
/// 1; the settings file's rule 1 keeps the reading it always had). Empty when none is malformed.
std::string RefusedRulesReason(const JobSettings& settings, bool includingFirst);

/// One warning line per malformed construct of rule 1's pattern, when the replacement is on:
/// what a settings file's run says on standard error and in the run log.
std::vector<std::string> PatternWarnings(const JobSettings& settings);
