#pragma once

#include <functional>

#include "workflow/job_settings.h"
#include "workflow/replacement_stage.h"
#include "workflow/rule_run.h"
#include "workflow/update_outcome.h"

/// The steps of one run, in the order they happen.
enum class UpdateStage { Reading, Replacing, Writing, Uploading };

/// "Reading", "Replacing", "Writing" or "Uploading".
const char* StageName(UpdateStage stage);

/// Called as each step begins, on the thread that runs the update.
using StageObserver = std::function<void(UpdateStage)>;

/// Reads the source whole and rewrites it with the settings' rules: what a run would publish.
/// File errors raise CFileException; rules that fail come back with their failure. The preview,
/// the dry run and the update share this step.
RulesOutcome RewriteSource(const JobSettings& settings, const StageObserver& onStage = {});

/// The values of a run of `settings` that starts at `runStart`: the source's time and folder,
/// the job's name.
ValueSources ValuesForRun(const JobSettings& settings, std::time_t runStart);

/// Runs one whole update with `settings`: reads the source, rewrites it when the replacement
/// is on into a private copy of the page (see CPrivatePage), writes the target file from it in
/// one step and uploads the private copy under a temporary name that is then renamed over the
/// live one; the target file is never read back, and when the job names a public address, checks
/// that it serves exactly the uploaded page (see CheckPageIsLive). From before the target is
/// written until then it holds the lock of the page's destination, so that two runs publishing one
/// page (two Tidewell processes, say) take turns (see LockPublishDestination). With ONLYCHANGED, a
/// page equal to the last one published to that server and folder, which the remote file still
/// has the size of, is not uploaded and the outcome says `unchanged`. A page published (and
/// proven live, with a public address) is remembered and kept in the job's history (KEEP).
/// Every failure comes back in the outcome with its kind and a one-line reason; nothing is
/// raised. A stopped pattern writes and uploads nothing. The outcome's texts never hold the
/// password.
UpdateOutcome RunUpdate(const JobSettings& settings, UpdateTrigger trigger,
                        const StageObserver& onStage = {});

/// Publishes version `version` of the job's history again (0: the newest one that differs from
/// the live page, the page published before it): writes it into the target file and uploads it
/// through the same safe upload as RunUpdate; the page then becomes the history's newest version. A
/// missing version or an empty history is a File failure that names the history folder; so is
/// a kept page whose bytes no longer have the SHA-256 recorded for it (nothing is published).
UpdateOutcome RunRollback(const JobSettings& settings, int version,
                          const StageObserver& onStage = {});
