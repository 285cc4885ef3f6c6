#include "platform/file_exception.h"
#include "platform/local_clock.h"
#include "resources/resource_ids.h"
#include "transfer/netrc.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "workflow/notify_options.h"
#include "workflow/schedule.h"
#include "workflow/settings_file.h"
#include "workflow/upload_status_message.h"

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

}  // namespace

bool CMainDialog::CheckSettings() {
    for (const RequiredField& field : kRequiredFields) {
        // The password may come from ~/.netrc, or an SFTP login may use the user's SSH key.
        if (field.id == IDC_FTP_PASSWORD &&
            TypedPasswordIsOptional(GetDlgItemText(IDC_FTP_SERVER), GetDlgItemText(IDC_FTP_USER))) {
            continue;
        }
        if (GetDlgItemText(field.id).empty()) {
            if (field.id == IDC_FTP_PASSWORD && !shownJob_.empty()) {
                // Where a job's password was looked for, so that the user knows where to keep it.
                AfxMessageBox(std::string(field.message) +
                              "\nThe desktop keyring holds no password of the job \"" + shownJob_ +
                              "\", nor ~/.netrc one for " + GetDlgItemText(IDC_FTP_USER) + " on " +
                              GetDlgItemText(IDC_FTP_SERVER) + ".");
                return false;
            }
            AfxMessageBox(field.message);
            return false;
        }
    }
    return true;
}

void CMainDialog::PutWindowRules(JobSettings& settings) const {
    const RewriteRule& first = windowRules_.front();
    settings.ruleFlags = first.flags;
    settings.mustMatch = first.mustMatch;
    settings.moreRules.assign(windowRules_.begin() + 1, windowRules_.end());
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
    settings.publish = publishOptions_;
    PutWindowRules(settings);
    settings.job = shownJob_;  // a job's page publishes as the job: its history and record
    try {
        settings.settingsPath = SettingsFilePath();
    } catch (const CFileException&) {
        // No current directory: the page's state is kept under the bare file name.
        settings.settingsPath = kSettingsFileName;
    }
    // Whom the runs are told to stays in the settings file; the window has no fields for it.
    try {
        settings.notify = ReadNotifyOptions(SettingsReader::Load(settings.settingsPath));
    } catch (const CFileException&) {
        // A file that cannot be read or holds a key that is none: notify.ini alone tells.
    }
    return settings;
}

JobSchedule CMainDialog::FieldSchedule() const {
    // Read from the fields at every tick, so a changed time counts at the next tick.
    JobSchedule schedule;
    schedule.mode = ScheduleModeFromCaption(GetCheckedRadioText(IDC_DAILY, IDC_HOURS));
    schedule.time = ScheduleTime{ParseTimeField(GetDlgItemText(IDC_HOUR)),
                                 ParseTimeField(GetDlgItemText(IDC_MINUTE)),
                                 ParseTimeField(GetDlgItemText(IDC_SECOND))};
    return schedule;
}

bool CMainDialog::WindowScheduleStarted() const {
    const std::optional<JobState> state = scheduler_->State(kWindowJob);
    return state && state->started;
}

std::optional<std::time_t> CMainDialog::PendingRetry() const {
    const std::optional<JobState> state = scheduler_->State(kWindowJob);
    return state ? state->retryDue : std::nullopt;
}

void CMainDialog::ConnectScheduler() {
    scheduler_ = new CScheduler(this);
    // The window's own settings run on their schedule whichever page is shown.
    scheduler_->SetJob(kWindowJob,
                       JobSource{[this] { return OwnSchedule(); }, [this] { return OwnSettings(); },
                                 [this] {
                                     const JobSettings own = OwnSettings();
                                     return own.publish.watch
                                                ? WatchTarget{own.sourcePath, own.publish.include,
                                                              own.publish.exclude}
                                                : WatchTarget{};
                                 }});
    // A job's page runs under a name of its own, at once or as a roll back, never on a
    // schedule: the job's schedule is its file's.
    scheduler_->SetJob(kShownJobRun, JobSource{[this] { return FieldSchedule(); },
                                               [this] { return GatherSettings(); }});
    connect(scheduler_, &CScheduler::RunStarted, this,
            [this](const std::string& name, UpdateTrigger) {
                if (name == kWindowJob) {
                    // No tick while the window's own run goes on: the due second it ran for is
                    // past once the run reports back.
                    KillTimer(kScheduleTimer);
                }
                if (name == PageRun()) {
                    updating_ = true;
                    updateStage_.clear();
                }
                RefreshStatus();
            });
    connect(scheduler_, &CScheduler::StageChanged, this,
            [this](const std::string& name, const std::string& stage) {
                if (name == PageRun()) {
                    OnUpdateStage(reinterpret_cast<WPARAM>(stage.c_str()), 0);
                }
            });
    connect(scheduler_, &CScheduler::RunFinished, this,
            [this](const std::string& name, const UpdateOutcome& outcome) {
                NotifyScheduledOutcome(name == kShownJobRun ? outcome.job : name, outcome);
                if (name == kShownJobRun) {
                    // The job's record: the Jobs window shows the run as the job's own.
                    scheduler_->RecordOutcome(outcome.job, outcome);
                }
                if (name == PageRun() && (name == kWindowJob || outcome.job == shownJob_)) {
                    OnUploadStatus(reinterpret_cast<WPARAM>(outcome.Completed() ? kUploadCompleted
                                                                                : kUploadError),
                                   reinterpret_cast<LPARAM>(&outcome));
                    return;
                }
                OnOtherRunFinished(name, outcome);
            });
    connect(scheduler_, &CScheduler::Changed, this, [this] { RefreshStatus(); });
}

void CMainDialog::RunJobFromWindow(UpdateTrigger trigger) {
    if (scheduler_->RunNow(PageRun(), trigger)) {
        updating_ = true;
    }
    RefreshStatus();
}

void CMainDialog::StartScheduleTimer() {
    SetTimer(kScheduleTimer, kSchedulePeriodMs);
}

void CMainDialog::OnGoUpdate() {
    if (!CheckSettings() || !ConfirmMalformedPatterns(!shownJob_.empty())) {
        return;
    }
    if (!shownJob_.empty()) {
        SetShownJobEnabled(true);
        return;
    }
    scheduler_->Start(kWindowJob);
    StartScheduleTimer();
    SetDlgItemText(IDC_GO_UPDATE, "Timing");
    EnableDlgItem(IDC_GO_UPDATE, false);
    RefreshStatus();
}

void CMainDialog::OnTimer(int) {
    scheduler_->Tick();
    RefreshStatus();
}

void CMainDialog::OnUpdateImmediately() {
    if (!CheckSettings() || !ConfirmMalformedPatterns(!shownJob_.empty())) {
        return;
    }
    RunJobFromWindow(UpdateTrigger::Immediate);
    EnableDlgItem(IDC_GO_UPDATE, false);
    SetDlgItemText(IDC_GO_UPDATE, "Updating");
    EnableDlgItem(IDC_UPDATE_IMMEDIATELY, false);
}
