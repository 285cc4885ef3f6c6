// The main dialog's handling of a run's report and of its steps.
#include <QPushButton>
#include <QTimer>

#include "platform/byte_text.h"
#include "platform/local_clock.h"
#include "platform/printable_text.h"
#include "resources/resource_ids.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "ui/plain_text.h"
#include "ui/system_tray.h"
#include "ui/trust_prompt.h"
#include "workflow/settings_file.h"
#include "workflow/upload_status_message.h"

LRESULT CMainDialog::OnUploadStatus(WPARAM text, LPARAM outcome) {
    const std::string status = text != 0 ? reinterpret_cast<const char*>(text) : "";
    captionBeforeStage_.reset();
    updating_ = false;
    updateStage_.clear();
    EnableDlgItem(IDC_GO_UPDATE, true);
    EnableDlgItem(IDC_UPDATE_IMMEDIATELY, true);
    SetDlgItemText(IDC_GO_UPDATE, status == kUploadError ? "Error" : "Go Update");
    if (!shownJob_.empty() && PageScheduleStarted()) {
        // A started job's page shows its schedule as opening the page does; the outcome is in
        // the status line.
        SetDlgItemText(IDC_GO_UPDATE, "Timing");
        EnableDlgItem(IDC_GO_UPDATE, false);
    }
    if (outcome != 0) {
        const UpdateOutcome& reported = *reinterpret_cast<const UpdateOutcome*>(outcome);
        lastOutcome_ = reported;
        goUpdateButton->setToolTip(
            PlainTextForDisplay(FromBytes(PrintableText(DescribeLastUpdate(reported)))));
        // File and pattern errors reach the user in an error box. It opens once this handler
        // has returned, so the worker never waits for the user to close it.
        if (reported.failure == FailureKind::File || reported.failure == FailureKind::Pattern) {
            QTimer::singleShot(0, this, [reason = reported.reason] {
                AfxMessageBox(PrintableText(reason), MessageBoxIcon::Error);
            });
        }
        // A server whose key was refused: the user may trust it after seeing its fingerprint.
        if (reported.refusedPeer && !reported.refusedPeer->changed) {
            QTimer::singleShot(
                0, this, [this, peer = *reported.refusedPeer] { AskToTrustPeer(this, peer); });
        }
    }
    // Only a started schedule goes on after a run: an immediate run never starts it.
    if (WindowScheduleStarted()) {
        StartScheduleTimer();
    }
    RefreshStatus();
    return 0;
}

LRESULT CMainDialog::OnUpdateStage(WPARAM stageName, LPARAM) {
    const std::string stage = stageName != 0 ? reinterpret_cast<const char*>(stageName) : "";
    updateStage_ = stage;
    if (stage == "Replacing") {
        captionBeforeStage_ = GetDlgItemText(IDC_GO_UPDATE);
        SetDlgItemText(IDC_GO_UPDATE, "Replacing");
    } else if (captionBeforeStage_) {
        SetDlgItemText(IDC_GO_UPDATE, *captionBeforeStage_);
        captionBeforeStage_.reset();
    }
    RefreshStatus();
    return 0;
}
