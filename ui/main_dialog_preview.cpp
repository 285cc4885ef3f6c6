// The main dialog's preview: the current replacement on the current source, made on a worker
// thread so that the window stays responsive, then shown in the preview window.
#include <QCoreApplication>
#include <QPointer>
#include <memory>
#include <stdexcept>

#include "platform/worker_thread.h"
#include "resources/resource_ids.h"
#include "ui/main_dialog.h"
#include "ui/preview_dialog.h"
#include "workflow/rewrite_preview.h"

namespace {

/// What the preview's worker needs, handed to it on the heap.
struct PreviewJob {
    JobSettings settings;
    QPointer<CPreviewDialog> window;
    int run = 0;
};

unsigned PreviewThreadProc(void* parameter) {
    std::unique_ptr<PreviewJob> job(static_cast<PreviewJob*>(parameter));
    auto preview = std::make_shared<RewritePreview>(PreviewRewrite(job->settings));
    // The result goes to the window's thread, where the window may have closed meanwhile.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window = job->window, run = job->run, preview] {
            if (window != nullptr) {
                window->ShowResult(run, *preview);
            }
        },
        Qt::QueuedConnection);
    return 0;
}

}  // namespace

void CMainDialog::OnPreview() {
    // Only what the rewrite reads: the account's fields are not read.
    auto job = std::make_unique<PreviewJob>();
    job->settings.sourcePath = GetDlgItemText(IDC_SOURCE_FILE);
    UpdateData(true);
    job->settings.replaceEnabled = replaceFlag;
    job->settings.pattern = GetDlgItemText(IDC_REPLACE_PATTERN);
    job->settings.replacement = GetDlgItemText(IDC_REPLACE_TO);
    job->settings.replacementMode = GetCheckedRadioText(IDC_REPLACE_ONCE, IDC_REPLACE_ALL);
    PutWindowRules(job->settings);
    if (previewWindow_ == nullptr) {
        previewWindow_ = new CPreviewDialog(this);
    }
    job->window = previewWindow_;
    job->run = previewWindow_->BeginRun(job->settings.sourcePath);
    previewWindow_->show();
    previewWindow_->raise();
    previewWindow_->activateWindow();
    if (!AfxBeginThread(PreviewThreadProc, job.get())) {
        throw std::runtime_error("The preview could not be started.");
    }
    job.release();  // the worker owns the record now
}
