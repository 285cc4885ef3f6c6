#include "platform/local_clock.h"
#include "resources/resource_ids.h"
#include "transfer/netrc.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "workflow/schedule.h"
#include "workflow/settings_file.h"

namespace {

/// The required fields in the order they are checked, with the message for an empty one.
struct RequiredField {
    int id;
    const char* message;
};

constexpr RequiredField kRequiredFields[] = {
    {IDC_SOURCE_FILE, "Source File is Empty!"}, {IDC_TARGET_PATH, "Target Path is Empty!"},
    {IDC_FTP_USER, "FTP User is Empty!"},       {IDC_FTP_PASSWORD, "FTP Password is Empty!"},
    {IDC_FTP_PATH, "Ftp Path is Empty!"},       {IDC_FTP_SERVER, "Ftp Server is Empty!"},
};

/// How many scheduled runs are remembered: with one run an hour, the last six weeks.
constexpr std::size_t kRememberedRuns = 1000;

}  // namespace

bool CMainDialog::CheckSettings() {
    for (const RequiredField& field : kRequiredFields) {
        // The password may come from ~/.netrc, or an SFTP login may use the user's SSH key.
        if (field.id == IDC_FTP_PASSWORD &&
            TypedPasswordIsOptional(GetDlgItemText(IDC_FTP_SERVER), GetDlgItemText(IDC_FTP_USER))) {
            continue;
        }
        if (GetDlgItemText(field.id).empty()) {
            AfxMessageBox(field.message);
            return false;
        }
    }
    return true;
}

JobSettings CMainDialog::GatherSettings() {
    JobSettings settings;
    settings.sourcePath = GetDlgItemText(IDC_SOURCE_FILE);
    settings.targetDirectory = GetDlgItemText(IDC_TARGET_PATH);
    UpdateData(true);
    settings.replaceEnabled = replaceFlag;
    settings.pattern = GetDlgItemText(IDC_REPLACE_PATTERN);
    settings.replacement = GetDlgItemText(IDC_REPLACE_TO);
    settings.replacementMode = GetCheckedRadioText(IDC_REPLACE_ONCE, IDC_REPLACE_ALL);
    settings.ftpUser = GetDlgItemText(IDC_FTP_USER);
    settings.ftpPassword = GetDlgItemText(IDC_FTP_PASSWORD);
    settings.ftpServer = GetDlgItemText(IDC_FTP_SERVER);
    settings.ftpDirectory = GetDlgItemText(IDC_FTP_PATH);
    return settings;
}

void CMainDialog::RunJobFromWindow(UpdateTrigger trigger) {
    JobSettings settings = GatherSettings();
    KillTimer(kScheduleTimer);
    RunUpdateJob(std::move(settings), trigger);
    updating_ = true;
    updateStage_.clear();
    RefreshStatus();
}

void CMainDialog::StartScheduleTimer() {
    // A restart of a running timer is no tick: the last tick stays the previous one, so the
    // tick after the restart still finds a due second that lies between the two.
    if (!IsTimerRunning(kScheduleTimer)) {
        previousTickTime_ = CurrentTime();
    }
    SetTimer(kScheduleTimer, kSchedulePeriodMs);
}

void CMainDialog::OnGoUpdate() {
    if (!CheckSettings()) {
        return;
    }
    StartScheduleTimer();
    SetDlgItemText(IDC_GO_UPDATE, "Timing");
    EnableDlgItem(IDC_GO_UPDATE, false);
    RefreshStatus();
}

void CMainDialog::OnTimer(int) {
    TickSchedule();
    RefreshStatus();
}

void CMainDialog::TickSchedule() {
    const std::time_t now = CurrentTime();
    const std::time_t previous = previousTickTime_;
    previousTickTime_ = now;

    if (retryDue_ && now >= *retryDue_) {
        retryDue_.reset();
        ++retriesRun_;
        RunJobFromWindow(UpdateTrigger::Retry);
        return;
    }

    const ScheduleMode mode = ScheduleModeFromCaption(GetCheckedRadioText(IDC_DAILY, IDC_HOURS));
    const ScheduleTime time{ParseTimeField(GetDlgItemText(IDC_HOUR)),
                            ParseTimeField(GetDlgItemText(IDC_MINUTE)),
                            ParseTimeField(GetDlgItemText(IDC_SECOND))};
    const std::optional<std::time_t> due = FindDueSecond(mode, time, previous, now);
    // One run per due second, even when the clock is set back over seconds that already ran.
    if (!due || scheduledRuns_.count(*due) != 0) {
        return;
    }
    scheduledRuns_.insert(*due);
    if (scheduledRuns_.size() > kRememberedRuns) {
        scheduledRuns_.erase(scheduledRuns_.begin());
    }
    // A due run starts afresh: the retries of an earlier failure are no longer needed.
    retryDue_.reset();
    retriesRun_ = 0;
    RunJobFromWindow(UpdateTrigger::Schedule);
}

void CMainDialog::OnUpdateImmediately() {
    if (!CheckSettings()) {
        return;
    }
    RunJobFromWindow(UpdateTrigger::Immediate);
    EnableDlgItem(IDC_GO_UPDATE, false);
    SetDlgItemText(IDC_GO_UPDATE, "Updating");
    EnableDlgItem(IDC_UPDATE_IMMEDIATELY, false);
}
