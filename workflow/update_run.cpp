#include "workflow/update_run.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "platform/file.h"
#include "platform/file_exception.h"
#include "platform/file_replacement.h"
#include "platform/local_clock.h"
#include "workflow/live_check.h"
#include "workflow/page_history.h"
#include "workflow/publish_lock.h"
#include "workflow/published_page.h"
#include "workflow/split_file_name.h"
#include "workflow/upload_job.h"
#include "workflow/upload_worker.h"

namespace {

/// The whole content of the file at `path`, NUL bytes included. The file is opened for reading
/// only and shared, so a read-only source or one that another program has open can be read.
std::string ReadWholeFile(const std::string& path) {
    CFile source;
    source.Open(path, CFile::modeRead);  // a failed open raises at the first operation
    // Only a regular file has a whole content to read; a pipe or a device would be read as
    // empty or keep the run waiting.
    if (!source.IsRegularFile()) {
        throw CFileException(path, "read", "it is not a regular file");
    }
    std::string text = source.ReadWhole();
    source.Close();
    return text;
}

void Notify(const StageObserver& onStage, UpdateStage stage) {
    if (onStage) {
        onStage(stage);
    }
}

/// Reads the source, rewrites it and writes the target file; the page is held once (the source),
/// the rewrite going straight into the target's new content, and the source is let go on
/// return, before the upload. None when the pattern was stopped: then nothing is written.
std::optional<FileIdentity> WriteTarget(const JobSettings& settings, const std::string& targetPath,
                                        UpdateOutcome& outcome, const StageObserver& onStage) {
    Notify(onStage, UpdateStage::Reading);
    const std::string source = ReadWholeFile(settings.sourcePath);
    if (settings.replaceEnabled == 0) {
        Notify(onStage, UpdateStage::Writing);
        // The new content replaces the target in one step, so a failed write leaves the
        // previous target in place, and a target that is the source itself is never lost.
        FileIdentity written;
        ReplaceFileContent(targetPath, source.data(), source.size(), &written);
        outcome.bytes = source.size();
        return written;
    }
    Notify(onStage, UpdateStage::Replacing);
    const FileReplacementResult page = RunReplacementIntoFile(
        source, settings.pattern, settings.replacement, settings.replacementMode, targetPath,
        [&onStage] { Notify(onStage, UpdateStage::Writing); });
    outcome.bytes = page.bytes;
    if (page.stopped) {
        outcome.failure = FailureKind::Pattern;
        outcome.reason = StoppedPatternReason(settings.pattern);
        return std::nullopt;
    }
    outcome.replacements = page.replacements;
    return page.written;
}

/// Writes the page into the target file: the identity of the file written, or none when
/// nothing was written (the outcome then says why). Failures are raised.
using PageWriter =
    std::function<std::optional<FileIdentity>(const std::string& targetPath, UpdateOutcome&)>;

/// What the job published, kept for the next run and for roll back. The upload has happened:
/// a record that cannot be kept is a note, never a failed run.
void RecordPublication(const JobSettings& settings, const std::string& targetPath,
                       const PageDigest& page, UpdateOutcome& outcome) {
    try {
        RememberPublishedPage(settings, page);
    } catch (const CFileException& error) {
        outcome.notes.push_back("What was published cannot be remembered: " + error.Describe());
    }
    try {
        AddToHistory(settings, targetPath, page, outcome.replacements, outcome.started,
                     settings.publish.keep);
    } catch (const CFileException& error) {
        outcome.notes.push_back("The page was not kept in the history: " + error.Describe());
    }
}

/// The steps of a publication; failures are raised and turned into the outcome by the caller.
/// `mayBeUnchanged`: an unchanged page is not uploaded when the job asks for that.
void PublishSteps(const JobSettings& settings, const PageWriter& writePage, bool mayBeUnchanged,
                  UpdateOutcome& outcome, const StageObserver& onStage) {
    const std::string targetPath =
        settings.targetDirectory + "/" + SourceFileName(settings.sourcePath);
    // Held until the upload and the check of the public address end. Taken before the target
    // is written: another run writing the same target would swap the file under this upload.
    const std::unique_ptr<CDestinationLock> lock = LockPublishDestination(settings, outcome);
    if (!lock) {
        return;
    }
    const std::optional<FileIdentity> written = writePage(targetPath, outcome);
    if (!written) {
        return;
    }
    const PageDigest page = DigestOfFile(targetPath);

    Notify(onStage, UpdateStage::Uploading);
    UploadJob job;
    job.ftpUser = settings.ftpUser;
    job.ftpPassword = settings.ftpPassword;
    job.ftpDirectory = settings.ftpDirectory;
    job.ftpServer = settings.ftpServer;
    job.localPath = targetPath;
    job.localIdentity = *written;
    job.baseName = SplitSourceFileName(settings.sourcePath, job.extension);
    if (mayBeUnchanged && settings.publish.onlyChanged && LastPublishedPage(settings) == page) {
        job.unchangedSize = page.size;
    }
    UploadResult upload = UploadFile(job);
    outcome.notes.insert(outcome.notes.end(), upload.notes.begin(), upload.notes.end());
    outcome.refusedPeer = std::move(upload.refusedPeer);
    if (!upload) {
        outcome.failure = FailureKind::Network;
        outcome.reason = std::move(upload.reason);
        return;
    }
    if (upload.unchanged) {
        outcome.unchanged = true;
        return;
    }
    CheckPageIsLive(settings, targetPath, *written, outcome);
    // A page not (yet) served at its public address is not taken as published: the retry
    // uploads and checks it again rather than finding it unchanged.
    if (outcome.Completed()) {
        RecordPublication(settings, targetPath, page, outcome);
    }
}

/// Writes the page of the history version `number` into the target file, in blocks.
FileIdentity WriteHistoryVersion(const HistoryVersion& version, const std::string& targetPath) {
    CFile kept;
    kept.Open(version.pagePath, CFile::modeRead);  // a failed open raises at the first operation
    CFileReplacement target(targetPath);
    std::string block(256 * 1024, '\0');
    for (std::size_t got; (got = kept.Read(block.data(), block.size())) != 0;) {
        target.Write(block.data(), got);
    }
    kept.Close();
    return target.Commit();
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

ReplacementResult RewriteSource(const JobSettings& settings, const StageObserver& onStage) {
    Notify(onStage, UpdateStage::Reading);
    std::string text = ReadWholeFile(settings.sourcePath);
    if (settings.replaceEnabled == 0) {
        ReplacementResult unchanged;
        unchanged.text = std::move(text);
        return unchanged;
    }
    Notify(onStage, UpdateStage::Replacing);
    return RunReplacement(std::move(text), settings.pattern, settings.replacement,
                          settings.replacementMode);
}

UpdateOutcome RunUpdate(const JobSettings& settings, UpdateTrigger trigger,
                        const StageObserver& onStage) {
    return RunCatching(settings, trigger, [&](UpdateOutcome& outcome) {
        const PageWriter rewrite = [&](const std::string& targetPath, UpdateOutcome& written) {
            return WriteTarget(settings, targetPath, written, onStage);
        };
        PublishSteps(settings, rewrite, true, outcome, onStage);
    });
}

UpdateOutcome RunRollback(const JobSettings& settings, int version, const StageObserver& onStage) {
    return RunCatching(settings, UpdateTrigger::Rollback, [&](UpdateOutcome& outcome) {
        const std::vector<HistoryVersion> history = ReadHistory(settings);
        const HistoryVersion chosen = ChosenVersion(history, version, HistoryFolder(settings));
        outcome.bytes = static_cast<std::size_t>(chosen.page.size);
        outcome.replacements = chosen.replacements;
        outcome.rolledBackVersion = chosen.number;
        outcome.rolledBackPublished = chosen.published;
        outcome.notes.push_back("Rolled back to version " + std::to_string(chosen.number) + " of " +
                                LocalTimestamp(chosen.published));
        const PageWriter restore = [&](const std::string& targetPath, UpdateOutcome&) {
            Notify(onStage, UpdateStage::Writing);
            return std::optional<FileIdentity>(WriteHistoryVersion(chosen, targetPath));
        };
        PublishSteps(settings, restore, false, outcome, onStage);
    });
}
