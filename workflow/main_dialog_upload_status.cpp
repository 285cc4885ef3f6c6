/*
 * Handles the upload worker's status message: re-enables both update buttons, captions Go Update
 * "Error" or "Go Update", and restarts the schedule timer.
 */
#include "resources/resource_ids.h"
#include "ui/main_dialog.h"
#include "workflow/upload_status_message.h"

LRESULT CMainDialog::OnUploadStatus(WPARAM text, LPARAM) {
    const std::string status = text != 0 ? reinterpret_cast<const char*>(text) : "";
    EnableDlgItem(IDC_GO_UPDATE, true);
    EnableDlgItem(IDC_UPDATE_IMMEDIATELY, true);
    SetDlgItemText(IDC_GO_UPDATE, status == kUploadError ? "Error" : "Go Update");
    StartScheduleTimer();
    return 0;
}
