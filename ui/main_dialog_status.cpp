// The main dialog's status line and the schedule's menu commands: stopping the schedule and
// opening the run log.
#include <QAction>
#include <QUrl>
#include <filesystem>

#include "platform/byte_text.h"
#include "platform/local_clock.h"
#include "resources/resource_ids.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "ui/status_row.h"
#include "ui/url_opener.h"
#include "workflow/run_log.h"
#include "workflow/schedule.h"

ScheduleStatus CMainDialog::CurrentScheduleStatus() const {
    ScheduleStatus status;
    status.updating = updating_;
    status.stage = updateStage_;
    status.lastOutcome = lastOutcome_;
    if (!shownJob_.empty()) {
        // A job's page: its schedule is the job's, as the scheduler (or its file) has it.
        const std::optional<JobState> job = scheduler_->State(shownJob_);
        status.timing = job && job->started;
        status.nextDue = job ? job->nextDue : std::nullopt;
        status.retryDue = job ? job->retryDue : std::nullopt;
        return status;
    }
    status.timing = IsTimerRunning(kScheduleTimer);
    status.retryDue = PendingRetry();
    if (status.timing) {
        // Read from the fields as the next tick reads them, so a changed time shows at once.
        const JobSchedule schedule = FieldSchedule();
        status.nextDue = NextDueSecond(schedule.mode, schedule.time, CurrentTime());
    }
    return status;
}

const StatusLine& CMainDialog::CurrentStatusLine() const {
    static const StatusLine kNone;
    return statusRow_ != nullptr ? statusRow_->Line() : kNone;
}

void CMainDialog::RefreshStatus() {
    if (statusRow_ == nullptr) {
        return;  // not initialised yet
    }
    StatusLine line = DescribeScheduleStatus(CurrentScheduleStatus());
    // The jobs beside the window's own settings: the next one due and the last failure.
    std::vector<JobState> jobs = scheduler_->States();
    std::erase_if(jobs, [](const JobState& state) {
        return state.name == kWindowJob || state.name == kShownJobRun;
    });
    std::string summary = DescribeJobsSummary(jobs);
    const std::string runner = JobsRunner();
    if (!runner.empty()) {
        summary = "Jobs run in " + runner;
    }
    if (!summary.empty()) {
        line.next += " | " + summary;
    }
    statusRow_->SetLine(line);
    if (stopScheduleItem_ != nullptr) {
        stopScheduleItem_->setEnabled(shownJob_.empty() ? IsTimerRunning(kScheduleTimer)
                                                        : PageScheduleStarted());
    }
    ShowStatusInTray();
}

void CMainDialog::OnStopSchedule() {
    if (!shownJob_.empty()) {
        SetShownJobEnabled(false);
        return;
    }
    scheduler_->Stop(kWindowJob);
    KillTimer(kScheduleTimer);
    EnableDlgItem(IDC_GO_UPDATE, true);
    SetDlgItemText(IDC_GO_UPDATE, "Go Update");
    RefreshStatus();
}

void CMainDialog::OnOpenRunLog() {
    const std::string path = RunLogPath();
    if (path.empty()) {
        AfxMessageBox(
            "There is no run log: neither XDG_STATE_HOME nor HOME names a folder for it.");
        return;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        AfxMessageBox("The run log \"" + path +
                      "\" does not exist yet: each update adds a line to it.");
        return;
    }
    if (!OpenUrlOnDesktop(QUrl::fromLocalFile(FromBytes(path)))) {
        AfxMessageBox("No program of the desktop could open the run log \"" + path + "\".",
                      MessageBoxIcon::Error);
    }
}
