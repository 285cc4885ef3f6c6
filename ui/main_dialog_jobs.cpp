// The main window's part in the jobs: it runs them beside its own settings (or shows who does),
// opens the Jobs window, saves its fields as a job and opens a job for editing.
#include <QAction>
#include <QTimer>

#include "transfer/netrc.h"
#include "ui/jobs_dialog.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "workflow/job_folder.h"
#include "workflow/keyring.h"
#include "workflow/scheduler_lock.h"
#include "workflow/settings_file.h"

void CMainDialog::AttachJobs(const std::string& folder) {
    if (jobs_ != nullptr || folder.empty()) {
        return;
    }
    jobs_ = new CJobFolder(scheduler_, folder, this);
    jobs_->SetPasswordLookup([this](const std::string& name, const JobSettings& settings) {
        const KeyringAnswer answer = ReadJobPassword(name, settings);
        // Said only when it matters: a job that ~/.netrc or an SSH key logs in needs no keyring.
        if (!answer.answered && !toldNoKeyring_ &&
            !TypedPasswordIsOptional(settings.ftpServer, settings.ftpUser)) {
            toldNoKeyring_ = true;
            // Said once, after the run has started: the jobs' passwords come from ~/.netrc.
            QTimer::singleShot(0, this, [problem = answer.problem] {
                AfxMessageBox("The jobs' passwords cannot come from the keyring: " + problem +
                              ". Runs take them from ~/.netrc.");
            });
        }
        return answer.password.value_or(std::string());
    });
    connect(jobs_, &CJobFolder::Changed, this, [this] {
        FillTrayJobsMenu();
        if (!shownJob_.empty()) {
            ShowPageState();  // the shown job's file may have been enabled or disabled
        } else {
            RefreshStatus();
        }
    });
    // The lock's file puts the process id first: "process 1234, the Tidewell window".
    jobsLock_ = std::make_shared<CSchedulerLock>(folder, "the Tidewell window");
    const auto takeOver = [this] {
        if (!jobsLock_->TryAcquire()) {
            return false;
        }
        jobs_->SetObserving(false);
        scheduler_->StartTicking();
        RefreshStatus();
        return true;
    };
    jobs_->SetObserving(true);
    jobs_->Watch();
    if (!takeOver()) {
        // Another process runs the jobs: the window shows them and takes over when it ends.
        jobsLockTimer_ = new QTimer(this);
        connect(jobsLockTimer_, &QTimer::timeout, this, [this, takeOver] {
            if (takeOver()) {
                jobsLockTimer_->stop();
            }
        });
        jobsLockTimer_->start(2000);
    }
    FillTrayJobsMenu();
    RefreshStatus();
}

std::string CMainDialog::JobsRunner() const {
    if (jobs_ == nullptr || !jobs_->Observing()) {
        return {};
    }
    return jobsLock_->Holder();
}

void CMainDialog::OnJobs() {
    AttachJobs(JobsFolder());
    if (jobs_ == nullptr) {
        AfxMessageBox("There is no jobs folder: neither XDG_CONFIG_HOME nor HOME names a folder.");
        return;
    }
    if (jobsWindow_ == nullptr) {
        jobsWindow_ = new CJobsDialog(this, scheduler_, jobs_);
    }
    jobsWindow_->Refresh();
    jobsWindow_->show();
    jobsWindow_->raise();
}

void CMainDialog::SaveAsJob(const std::string& folder, const std::string& name,
                            const std::function<bool(const std::string&)>& ask) {
    if (!CheckSettings()) {
        return;
    }
    JobSettings settings = GatherSettings();
    try {
        WriteJobFile(folder, name, settings, FieldSchedule(), true);
    } catch (const std::exception& error) {
        AfxMessageBox(std::string("The job could not be saved: ") + error.what(),
                      MessageBoxIcon::Error);
        return;
    }
    if (!settings.ftpPassword.empty() &&
        ask("Keep the password of the job \"" + name +
            "\" in the desktop keyring, so that its runs need nobody to type it?")) {
        const KeyringAnswer answer = StoreJobPassword(name, settings, settings.ftpPassword);
        if (!answer.answered) {
            AfxMessageBox("The password was not stored: " + answer.problem +
                          ". Runs of the job take it from ~/.netrc.");
        }
    }
}
