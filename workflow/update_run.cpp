#include "workflow/update_run.h"

#include <chrono>
#include <exception>
#include <memory>

#include "platform/file.h"
#include "platform/file_exception.h"
#include "platform/file_replacement.h"
#include "platform/local_clock.h"
#include "workflow/live_check.h"
#include "workflow/publish_lock.h"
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
/// the rewrite going straight into the target's new content. False when the pattern was
/// stopped: then nothing is written.
bool WriteTarget(const JobSettings& settings, const std::string& targetPath, UpdateOutcome& outcome,
                 FileIdentity& written, const StageObserver& onStage) {
    Notify(onStage, UpdateStage::Reading);
    const std::string source = ReadWholeFile(settings.sourcePath);
    if (settings.replaceEnabled == 0) {
        Notify(onStage, UpdateStage::Writing);
        // The new content replaces the target in one step, so a failed write leaves the
        // previous target in place, and a target that is the source itself is never lost.
        ReplaceFileContent(targetPath, source.data(), source.size(), &written);
        outcome.bytes = source.size();
        return true;
    }
    Notify(onStage, UpdateStage::Replacing);
    const FileReplacementResult page = RunReplacementIntoFile(
        source, settings.pattern, settings.replacement, settings.replacementMode, targetPath,
        [&onStage] { Notify(onStage, UpdateStage::Writing); });
    outcome.bytes = page.bytes;
    if (page.stopped) {
        outcome.failure = FailureKind::Pattern;
        outcome.reason = StoppedPatternReason(settings.pattern);
        return false;
    }
    outcome.replacements = page.replacements;
    written = page.written;
    return true;
}

/// The steps of the run; failures are raised and turned into the outcome by RunUpdate.
void RunSteps(const JobSettings& settings, UpdateOutcome& outcome, const StageObserver& onStage) {
    const std::string targetPath =
        settings.targetDirectory + "/" + SourceFileName(settings.sourcePath);
    // Held until the upload and the check of the public address end. Taken before the target
    // is written: another run writing the same target would swap the file under this upload.
    const std::unique_ptr<CDestinationLock> lock = LockPublishDestination(settings, outcome);
    if (!lock) {
        return;
    }
    FileIdentity written;
    // The source is let go before the upload starts.
    if (!WriteTarget(settings, targetPath, outcome, written, onStage)) {
        return;
    }

    Notify(onStage, UpdateStage::Uploading);
    UploadJob job;
    job.ftpUser = settings.ftpUser;
    job.ftpPassword = settings.ftpPassword;
    job.ftpDirectory = settings.ftpDirectory;
    job.ftpServer = settings.ftpServer;
    job.localPath = targetPath;
    job.localIdentity = written;
    job.baseName = SplitSourceFileName(settings.sourcePath, job.extension);
    UploadResult upload = UploadFile(job);
    outcome.notes.insert(outcome.notes.end(), upload.notes.begin(), upload.notes.end());
    outcome.refusedPeer = std::move(upload.refusedPeer);
    if (!upload) {
        outcome.failure = FailureKind::Network;
        outcome.reason = std::move(upload.reason);
        return;
    }
    CheckPageIsLive(settings, targetPath, written, outcome);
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
    const auto began = std::chrono::steady_clock::now();
    UpdateOutcome outcome;
    outcome.trigger = trigger;
    outcome.sourcePath = settings.sourcePath;
    outcome.started = CurrentTime();
    try {
        RunSteps(settings, outcome, onStage);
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
