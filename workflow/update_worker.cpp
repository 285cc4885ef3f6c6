/*
 * Runs one update on a worker thread. It takes over the window's job record, serializes runs
 * through the upload mutex, relays each stage and then the final status and outcome to the main
 * window.
 */
#include "workflow/update_worker.h"

#include <memory>
#include <mutex>

#include "platform/secret_wipe.h"
#include "platform/upload_mutex.h"
#include "platform/window_message.h"
#include "workflow/run_report.h"
#include "workflow/update_run.h"
#include "workflow/upload_status_message.h"

UpdateJob::~UpdateJob() {
    WipeSecret(settings.ftpPassword);
}

unsigned UpdateThreadProc(void* parameter) {
    // The lock is taken first and so released last, after the record has been freed.
    std::lock_guard<std::mutex> lock(UploadMutex());
    // The thread owns the record from here, and its destruction at return wipes the password.
    std::unique_ptr<UpdateJob> job(static_cast<UpdateJob*>(parameter));
    job->outcome = RunReported(job->settings, "", [&job] {
                       return RunUpdate(job->settings, job->trigger, [](UpdateStage stage) {
                           SendMessageToWindow(kMainWindowTitle, WM_UPDATE_STAGE,
                                               reinterpret_cast<WPARAM>(StageName(stage)), 0);
                       });
                   }).outcome;
    job->status = job->outcome.Completed() ? kUploadCompleted : kUploadError;
    // Both pointers point into the record, which lives until after this synchronous send returns.
    SendMessageToWindow(kMainWindowTitle, WM_UPLOAD_STATUS,
                        reinterpret_cast<WPARAM>(job->status.c_str()),
                        reinterpret_cast<LPARAM>(&job->outcome));
    return 0;
}
