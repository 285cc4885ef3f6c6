// The main dialog's update job: hands the settings to a worker thread, which reads the source,
// rewrites it, writes the target and uploads it (workflow/update_run.cpp).
#include <memory>
#include <stdexcept>

#include "platform/worker_thread.h"
#include "ui/main_dialog.h"
#include "workflow/split_file_name.h"
#include "workflow/update_worker.h"

std::string CMainDialog::SplitFileName(std::string path, std::string& extension) {
    return SplitSourceFileName(path, extension);
}

void CMainDialog::RunUpdateJob(JobSettings settings, UpdateTrigger trigger) {
    auto job = std::make_unique<UpdateJob>();
    job->settings = std::move(settings);
    job->trigger = trigger;
    if (!AfxBeginThread(UpdateThreadProc, job.get())) {
        throw std::runtime_error("The update of \"" + job->settings.sourcePath +
                                 "\" could not be started.");
    }
    job.release();  // the worker owns the record now
}
