#include "workflow/update_run.h"

#include <sys/stat.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "platform/file.h"
#include "platform/file_exception.h"
#include "platform/file_replacement.h"
#include "platform/local_clock.h"
#include "platform/source_file.h"
#include "workflow/live_check.h"
#include "workflow/page_history.h"
#include "workflow/pattern_check.h"
#include "workflow/private_page.h"
#include "workflow/publish_lock.h"
#include "workflow/published_page.h"
#include "workflow/site_run.h"
#include "workflow/split_file_name.h"
#include "workflow/upload_job.h"
#include "workflow/upload_worker.h"

namespace {

/// The whole content of the source at `path`, NUL bytes included. The file is opened for
/// reading only and shared, so a read-only source or one that another program has open can be
/// read; a link that another user could have put in its place is refused (see OpenSourceFile),
/// and so is anything but a regular file: a pipe or a device would be read as empty or keep
/// the run waiting.
std::string ReadWholeFile(const std::string& path) {
    CFile source;
    OpenSourceFile(source, path);
    std::string text = source.ReadWhole();
    source.Close();
    return text;
}

void Notify(const StageObserver& onStage, UpdateStage stage) {
    if (onStage) {
        onStage(stage);
    }
}

/// Reads the source, rewrites it with the page's rules and writes the page into the run's private
/// copy at `pagePath`; the page is held once (the source), the last rule's rewrite going straight
/// into the file, and the source is let go on return, before the upload. False when the rules
/// failed: then nothing is written.
bool WritePage(const JobSettings& settings, const std::string& pagePath, UpdateOutcome& outcome,
               const StageObserver& onStage) {
    Notify(onStage, UpdateStage::Reading);
    if (settings.replaceEnabled != 0) {
        // A job refuses a malformed rule 1 too, however it is run (its file, the window's page
        // of it); the settings file's rule 1 keeps the reading it always had.
        if (std::string refused = RefusedRulesReason(settings, !settings.job.empty());
            !refused.empty()) {
            outcome.failure = FailureKind::Pattern;
            outcome.reason = std::move(refused);
            return false;
        }
        for (std::string& warning : PatternWarnings(settings)) {
            outcome.notes.push_back(std::move(warning));
        }
    }
    const std::string source = ReadWholeFile(settings.sourcePath);
    if (settings.replaceEnabled == 0) {
        Notify(onStage, UpdateStage::Writing);
        ReplaceFileContent(pagePath, source.data(), source.size(), nullptr, kPrivatePageDurability);
        outcome.bytes = source.size();
        return true;
    }
    Notify(onStage, UpdateStage::Replacing);
    const RulesOutcome page = RunRulesIntoFile(
        source, RulesOf(settings), ValuesForRun(settings, outcome.started), pagePath,
        [&onStage] { Notify(onStage, UpdateStage::Writing); }, kPrivatePageDurability);
    outcome.bytes = page.Failed() ? source.size() : page.bytes;
    if (page.Failed()) {
        outcome.failure = FailureKind::Pattern;
        outcome.reason = page.failure;
        return false;
    }
    outcome.replacements = page.replacements;
    return true;
}

/// Writes the page into the run's private copy at `pagePath`: false when nothing was written
/// (the outcome then says why). Failures are raised.
using PageWriter = std::function<bool(const std::string& pagePath, UpdateOutcome&)>;

/// What the job published, kept for the next run and for roll back. The upload has happened:
/// a record that cannot be kept is a note, never a failed run.
void RecordPublication(const JobSettings& settings, const std::string& pagePath,
                       const PageDigest& page, UpdateOutcome& outcome) {
    try {
        RememberPublishedPage(settings, page);
    } catch (const CFileException& error) {
        outcome.notes.push_back("What was published cannot be remembered: " + error.Describe());
    }
    try {
        AddToHistory(settings, pagePath, page, outcome.replacements, outcome.started,
                     settings.publish.keep);
    } catch (const CFileException& error) {
        outcome.notes.push_back("The page was not kept in the history: " + error.Describe());
    }
}

/// Forgets what was published to the destination after a check that found another page
/// there; a record that cannot be removed is a note.
void ForgetRecord(const JobSettings& settings, UpdateOutcome& outcome) {
    try {
        ForgetPublishedPage(settings);
    } catch (const CFileException& error) {
        outcome.notes.push_back("What was published cannot be forgotten: " + error.Describe());
    }
}

/// The steps of a publication; failures are raised and turned into the outcome by the caller.
/// `mayBeUnchanged`: an unchanged page is not uploaded when the job asks for that.
void PublishSteps(const JobSettings& settings, const PageWriter& writePage, bool mayBeUnchanged,
                  UpdateOutcome& outcome, const StageObserver& onStage) {
    const std::string fileName = SourceFileName(settings.sourcePath);
    const std::string targetPath = settings.targetDirectory + "/" + fileName;
    // Held until the upload and the check of the public address end. Taken before the target
    // is written: another run writing the same target would swap the file under this upload.
    const std::unique_ptr<CDestinationLock> lock = LockPublishDestination(settings, outcome);
    if (!lock) {
        return;
    }
    // The target folder may be one that others write: what is hashed, uploaded, checked and
    // kept is the private copy, and the target is only written from it.
    CPrivatePage page(fileName);
    if (!writePage(page.Path(), outcome)) {
        return;
    }
    page.WriteTarget(targetPath);
    const PageDigest& digest = page.Digest();

    Notify(onStage, UpdateStage::Uploading);
    UploadJob job;
    job.ftpUser = settings.ftpUser;
    job.ftpPassword = settings.ftpPassword;
    job.ftpDirectory = settings.ftpDirectory;
    job.ftpServer = settings.ftpServer;
    job.localPath = page.Path();
    job.localIdentity = page.Identity();
    job.remoteName = fileName;
    job.baseName = SplitSourceFileName(settings.sourcePath, job.extension);
    if (mayBeUnchanged && settings.publish.onlyChanged && LastPublishedPage(settings) == digest) {
        job.unchangedSize = digest.size;
    }
    // From the first byte sent until the page is known to be there, nothing is known of the
    // remote file: a run that fails on the way leaves no record that a later run could take
    // for the live page.
    job.beforeSending = [&settings] { ForgetPublishedPage(settings); };
    UploadResult upload = UploadFile(job);
    outcome.notes.insert(outcome.notes.end(), upload.notes.begin(), upload.notes.end());
    outcome.refusedPeer = std::move(upload.refusedPeer);
    if (!upload) {
        outcome.failure = FailureKind::Network;
        outcome.reason = std::move(upload.reason);
        return;
    }
    // An unchanged page is checked at its public address too: a file of the same size put
    // there by someone else is found here, and the record goes so that the next run uploads.
    CheckPageIsLive(settings, page.Path(), page.Identity(), outcome);
    if (upload.unchanged) {
        if (outcome.Completed()) {
            outcome.unchanged = true;
        } else {
            ForgetRecord(settings, outcome);
        }
        return;
    }
    // A page not (yet) served at its public address is not taken as published: the retry
    // uploads and checks it again rather than finding it unchanged.
    if (outcome.Completed()) {
        RecordPublication(settings, page.Path(), digest, outcome);
    }
}

/// The version of `history` (newest first) that `number` names; 0 names the newest one that
/// differs from the live page. Raises CFileException naming the history when there is none.
const HistoryVersion& ChosenVersion(const std::vector<HistoryVersion>& history, int number,
                                    const std::string& folder) {
    if (number == 0) {
        if (const HistoryVersion* before = VersionBeforeLive(history)) {
            return *before;
        }
        throw CFileException(folder, "roll back",
                             history.empty() ? "no published page has been kept yet"
                                             : "no page other than the live one has been kept");
    }
    for (const HistoryVersion& version : history) {
        if (version.number == number) {
            return version;
        }
    }
    throw CFileException(folder, "roll back",
                         "there is no version " + std::to_string(number) + " (see --history)");
}

/// Runs `steps`, turning whatever they raise into the outcome's failure.
UpdateOutcome RunCatching(const JobSettings& settings, UpdateTrigger trigger,
                          const std::function<void(UpdateOutcome&)>& steps) {
    const auto began = std::chrono::steady_clock::now();
    UpdateOutcome outcome;
    outcome.trigger = trigger;
    outcome.sourcePath = settings.sourcePath;
    outcome.started = CurrentTime();
    try {
        steps(outcome);
    } catch (const CFileException& error) {
        outcome.failure = FailureKind::File;
        outcome.reason = error.Describe();
    } catch (const std::exception& error) {
        // A page too large for the engine, or memory running out.
        outcome.failure = FailureKind::File;
        outcome.reason = error.what();
    }
    outcome.duration = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - began);
    return outcome;
}

}  // namespace

const char* StageName(UpdateStage stage) {
    switch (stage) {
        case UpdateStage::Reading:
            return "Reading";
        case UpdateStage::Replacing:
            return "Replacing";
        case UpdateStage::Writing:
            return "Writing";
        case UpdateStage::Uploading:
            return "Uploading";
    }
    return "";
}

ValueSources ValuesForRun(const JobSettings& settings, std::time_t runStart) {
    ValueSources sources;
    sources.runStart = runStart;
    sources.job = settings.job;
    struct stat status;
    if (::stat(settings.sourcePath.c_str(), &status) == 0) {
        sources.sourceModified = status.st_mtime;
    }
    const std::size_t slash = settings.sourcePath.rfind('/');
    if (slash != std::string::npos) {
        sources.fileFolder = slash == 0 ? "/" : settings.sourcePath.substr(0, slash);
    }
    return sources;
}

RulesOutcome RewriteSource(const JobSettings& settings, const StageObserver& onStage) {
    Notify(onStage, UpdateStage::Reading);
    std::string text = ReadWholeFile(settings.sourcePath);
    if (settings.replaceEnabled == 0) {
        RulesOutcome unchanged;
        unchanged.text = std::move(text);
        return unchanged;
    }
    Notify(onStage, UpdateStage::Replacing);
    return RunRules(std::move(text), RulesOf(settings), ValuesForRun(settings, CurrentTime()));
}

UpdateOutcome RunUpdate(const JobSettings& settings, UpdateTrigger trigger,
                        const StageObserver& onStage) {
    if (IsSiteSource(settings)) {
        return RunSiteUpdate(settings, trigger, onStage);
    }
    return RunCatching(settings, trigger, [&](UpdateOutcome& outcome) {
        const PageWriter rewrite = [&](const std::string& pagePath, UpdateOutcome& written) {
            return WritePage(settings, pagePath, written, onStage);
        };
        PublishSteps(settings, rewrite, true, outcome, onStage);
    });
}

UpdateOutcome RunRollback(const JobSettings& settings, int version, const StageObserver& onStage) {
    if (IsSiteSource(settings)) {
        return RunSiteRollback(settings, version, onStage);
    }
    return RunCatching(settings, UpdateTrigger::Rollback, [&](UpdateOutcome& outcome) {
        const std::vector<HistoryVersion> history = ReadHistory(settings);
        const HistoryVersion chosen = ChosenVersion(history, version, HistoryFolder(settings));
        if (const std::string problem = OtherDestinationProblem(chosen, settings);
            !problem.empty()) {
            throw CFileException(chosen.pagePath, "roll back", problem);
        }
        outcome.bytes = static_cast<std::size_t>(chosen.page.size);
        outcome.replacements = chosen.replacements;
        outcome.rolledBackVersion = chosen.number;
        outcome.rolledBackPublished = chosen.published;
        outcome.notes.push_back("Rolled back to version " + std::to_string(chosen.number) + " of " +
                                LocalTimestamp(chosen.published));
        const PageWriter restore = [&](const std::string& pagePath, UpdateOutcome&) {
            Notify(onStage, UpdateStage::Writing);
            // A kept page that no longer has its recorded digest is refused, never published.
            CopyCheckedPage(chosen.pagePath, chosen.page, pagePath);
            return true;
        };
        PublishSteps(settings, restore, false, outcome, onStage);
    });
}
