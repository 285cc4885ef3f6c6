// The main window's "Roll back…": the versions kept of its settings (of a page, or of a site
// when the source is a folder), one of which is published again through the schedule's queue,
// as "Update Immediately" publishes the current one.
#include <QAction>

#include "resources/resource_ids.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "ui/roll_back_dialog.h"
#include "workflow/page_history.h"
#include "workflow/scheduler.h"
#include "workflow/site_history.h"
#include "workflow/site_run.h"

void CMainDialog::OnRollBack() {
    if (!CheckSettings()) {
        return;
    }
    const JobSettings settings = GatherSettings();
    const std::string shown =
        shownJob_.empty() ? std::string("these settings") : "the job \"" + shownJob_ + "\"";
    CRollBackDialog* window = nullptr;
    if (IsSiteSource(settings)) {
        // A folder as the source: the versions of the whole site, rolled back together.
        const std::vector<SiteVersion> versions = ReadSiteHistory(settings);
        if (versions.empty()) {
            AfxMessageBox("No version of the site of " + shown +
                          " has been kept yet: each update that publishes a page of it keeps "
                          "one (Job options, Keep).");
            return;
        }
        window = new CRollBackDialog(versions,
                                     IsLiveSiteVersion(versions.front(), versions, settings), this);
    } else {
        const std::vector<HistoryVersion> versions = ReadHistory(settings);
        if (versions.empty()) {
            AfxMessageBox("No published page of " + shown +
                          " has been kept yet: each update that uploads a page keeps it (Job "
                          "options, Keep).");
            return;
        }
        window = new CRollBackDialog(versions, this);
    }
    if (rollBackWindow_ != nullptr) {
        rollBackWindow_->close();
    }
    rollBackWindow_ = window;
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
