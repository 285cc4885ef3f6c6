// The main dialog's update job: read the source, rewrite it, write the target, start the upload.
#include <memory>
#include <stdexcept>

#include "platform/file.h"
#include "platform/file_replacement.h"
#include "platform/worker_thread.h"
#include "ui/main_dialog.h"
#include "workflow/replacement_stage.h"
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
    // empty or keep the window waiting.
    if (!source.IsRegularFile()) {
        throw CFileException(path, "read", "it is not a regular file");
    }
    std::string text = source.ReadWhole();
    source.Close();
    return text;
}

}  // namespace

std::string CMainDialog::SplitFileName(std::string path, std::string& extension) {
    return SplitSourceFileName(path, extension);
}

void CMainDialog::RunUpdateJob(JobSettings settings) {
    const std::string text = ReadWholeFile(settings.sourcePath);

    std::string extension;
    const std::string baseName = SplitFileName(settings.sourcePath, extension);
    const std::string targetPath =
        settings.targetDirectory + "/" + SourceFileName(settings.sourcePath);

    const std::string output =
        settings.replaceEnabled != 0
            ? RunReplacementStage(text, settings.pattern, settings.replacement,
                                  settings.replacementMode)
            : text;

    // The new content replaces the target in one step, so a failed write leaves the previous
    // target in place, and a target that is the source itself is never lost.
    ReplaceFileContent(targetPath, output.data(), output.size());

    auto job = std::make_unique<UploadJob>();
    job->ftpUser = settings.ftpUser;
    job->ftpPassword = settings.ftpPassword;
    job->ftpDirectory = settings.ftpDirectory;
    job->ftpServer = settings.ftpServer;
    job->localPath = targetPath;
    job->baseName = baseName;
    job->extension = extension;
    if (!AfxBeginThread(UploadThreadProc, job.get())) {
        throw std::runtime_error("The upload of \"" + targetPath + "\" could not be started.");
    }
    job.release();  // the worker owns the record now
}
