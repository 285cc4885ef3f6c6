// The main window's "Roll back…": the pages kept of its settings, one of which is published
// again through the schedule's queue, as "Update Immediately" publishes the current one.
#include <QAction>

#include "resources/resource_ids.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "ui/roll_back_dialog.h"
#include "workflow/page_history.h"
#include "workflow/scheduler.h"

void CMainDialog::OnRollBack() {
    if (!CheckSettings()) {
        return;
    }
    const std::vector<HistoryVersion> versions = ReadHistory(GatherSettings());
    if (versions.empty()) {
        AfxMessageBox(
            std::string("No published page of ") +
            (shownJob_.empty() ? std::string("these settings") : "the job \"" + shownJob_ + "\"") +
            " has been kept yet: each update that uploads a page keeps it (Job "
            "options, Keep).");
        return;
    }
    if (rollBackWindow_ != nullptr) {
        rollBackWindow_->close();
    }
    rollBackWindow_ = new CRollBackDialog(versions, this);
    rollBackWindow_->setAttribute(Qt::WA_DeleteOnClose);
    connect(rollBackWindow_, &QDialog::accepted, this, [this, dialog = rollBackWindow_] {
        RunHandler([this, version = dialog->ChosenVersion(), job = shownJob_] {
            if (version == 0) {
                return;
            }
            if (job != shownJob_) {
                AfxMessageBox("The window shows another page now: nothing was rolled back.");
                return;
            }
            if (!scheduler_->RollBack(PageRun(), version)) {
                AfxMessageBox("A run of these settings waits already; roll back once it has run.");
                return;
            }
            updating_ = true;
            EnableDlgItem(IDC_GO_UPDATE, false);
            SetDlgItemText(IDC_GO_UPDATE, "Updating");
            EnableDlgItem(IDC_UPDATE_IMMEDIATELY, false);
            RefreshStatus();
        });
    });
    rollBackWindow_->open();
}
