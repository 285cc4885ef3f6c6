#pragma once

#include <ostream>
#include <string>

#include "workflow/job_settings.h"

/// Rewrites the page of `settings` exactly as an update would and writes nothing and uploads
/// nothing. Prints to `out`, for the page: each rule with its count (or why it did not run) and
/// its pattern's findings, then the unified diff from the page last published (the job's
/// newest kept page), else the current target file, else nothing, to the page this run would
/// publish; `label` names the page in the first line. Reasons that stop the page go to `errors`.
///
/// Returns kExitCompleted, kExitFailed when the source cannot be read or a rule fails (a
/// must-match rule that finds nothing, a value that cannot be given, a stopped pattern), or
/// kExitUsage when a rule's pattern is refused as malformed.
int DryRunPage(const JobSettings& settings, const std::string& label, bool refuseFirstRule,
               std::ostream& out, std::ostream& errors);
