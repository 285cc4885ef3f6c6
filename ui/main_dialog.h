#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QIcon>
#include <QPointer>

#include <optional>

#include "ui/dialog.h"
#include "ui/roll_back_dialog.h"
#include "workflow/job_settings.h"
#include "workflow/scheduler.h"
#include "workflow/status_line.h"
#include "workflow/update_outcome.h"

class CJobFolder;
class CJobsDialog;

class CPreviewDialog;
class CSchedulerLock;
class QTimer;
class CStatusRow;
class QAction;
class QCloseEvent;
class QComboBox;
class QEventLoop;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSystemTrayIcon;

/// Tidewell's main window (dialog resource 102): it holds every setting of the update workflow
/// in its controls and routes its buttons, its timer and the upload status message to the
/// handlers of the workflow.
class CMainDialog : public CDialog {
    Q_OBJECT

public:
    explicit CMainDialog(QWidget* parent = nullptr);

    // The update workflow's operations, as thin calls into the scheduler.

    /// Starts one run of the update on a worker thread: it reads the source, rewrites it when
    /// the replacement is on, writes the target file and uploads it, then reports with
    /// WM_UPLOAD_STATUS. Returns at once, so the window stays responsive whatever the run does.
    void RunUpdateJob(JobSettings settings, UpdateTrigger trigger = UpdateTrigger::Immediate);
    /// Splits `path` into its base name (returned) and `extension` (without the dot; empty for a
    /// name without a dot). The name starts after the last backslash, or, when there is none,
    /// after the last slash.
    static std::string SplitFileName(std::string path, std::string& extension);

    /// Button 1014: checks the settings and starts the schedule.
    void OnGoUpdate();
    /// Button 1031: checks the settings and runs the job at once. It never starts the schedule,
    /// nor starts it again after "Stop schedule".
    void OnUpdateImmediately();
    /// Button 1015: writes the settings to the settings file (SettingsFilePath); never the
    /// password.
    void OnSaveSetting();
    /// Button 1029: reads the settings from the settings file (SettingsFilePath).
    void OnReadSetting();
    /// Puts every setting stored in the INI file at `path` into the controls: the fields, and
    /// the replacement box, the replacement mode and the schedule mode where the file holds
    /// them. A missing key empties its field. A file that is missing or cannot be read changes
    /// no field and says so; returns false then.
    bool ReadSettingsFrom(const std::string& path);
    /// Check box 1006: enables the pattern and replacement edits while it is ticked.
    void OnReplaceCheck();
    /// A command of the window's own menu: the About item (16) opens the About box.
    void OnSysCommand(unsigned id);
    /// Button 1002: chooses the source file in a file dialog that lists every file.
    void OnBrowseSource();
    /// Button 1004: chooses the target folder with the folder chooser.
    void OnBrowseTarget();
    /// The About item of the window's menu; null until the window is initialised, and when
    /// string 101 is empty.
    QAction* AboutItem() const { return aboutItem_; }

    /// "Stop schedule": stops the window's schedule and timer 1, drops a pending retry and gives
    /// "Go Update" back.
    void OnStopSchedule();
    /// "Open run log": opens the run log with the desktop's program for it, or says why not.
    void OnOpenRunLog();
    /// "Roll back…": lists the pages kept of the window's settings and publishes the chosen one
    /// again through the schedule's queue; says so when none is kept.
    void OnRollBack();
    QAction* RollBackItem() const { return rollBackItem_; }
    /// The roll-back window while it is open; otherwise null.
    CRollBackDialog* RollBackWindow() const { return rollBackWindow_; }

    /// "Preview": rewrites the current source with the current replacement on a worker thread,
    /// writing and uploading nothing, and shows the changes in the preview window.
    void OnPreview();

    /// The "Schedule" menu beside the About item and its items; null until the window is
    /// initialised.
    QMenu* ScheduleMenu() const { return scheduleMenu_; }
    QAction* PreviewItem() const { return previewItem_; }
    QAction* StopScheduleItem() const { return stopScheduleItem_; }
    QAction* OpenRunLogItem() const { return openRunLogItem_; }

    /// Runs the jobs of `folder` beside the window's own settings, when no other process runs
    /// them (the per-user lock); otherwise shows them and takes over when that process ends.
    void AttachJobs(const std::string& folder);
    /// The jobs folder, once attached; otherwise null.
    CJobFolder* Jobs() const { return jobs_; }
    /// Which other process runs the jobs ("process 1234, tidewell --serve"); empty while this
    /// window runs them or none are attached.
    std::string JobsRunner() const;
    /// "Jobs…": opens the Jobs window (attaching the user's jobs folder if none is).
    void OnJobs();
    QAction* JobsItem() const { return jobsItem_; }
    /// The Jobs window, once opened; otherwise null.
    CJobsDialog* JobsWindow() const { return jobsWindow_; }
    /// Writes the window's fields as the job `name` of `folder`; with a typed password, asks
    /// (through `ask`) whether to keep it in the desktop keyring. Says so when it cannot.
    void SaveAsJob(const std::string& folder, const std::string& name,
                   const std::function<bool(const std::string&)>& ask);
    /// Shows the page of the job whose file is `path` (which need not exist yet for a new job):
    /// its fields from the file, its password from the keyring, its name in the caption. Every
    /// button and menu item then acts on the job: "Save Setting" and "Read Setting" on its
    /// file, the updates and roll backs on its history and record, "Go Update" and "Stop
    /// schedule" on its ENABLED. The window's own fields are kept meanwhile, and its own
    /// schedule goes on with them. Returns false, changing nothing, when the file cannot be
    /// read.
    bool OpenJob(const std::string& path);
    /// Shows the window's own settings again, as they were when a job was opened.
    void ShowOwnSettings();
    /// The job whose page the window shows; empty while it shows its own settings.
    const std::string& ShownJob() const { return shownJob_; }
    /// "Own settings": the Schedule menu's way back from a job's page.
    QAction* OwnSettingsItem() const { return ownSettingsItem_; }
    /// Shows the required field that is empty, as the update buttons do; true when none is.
    bool CheckPageFields() { return CheckSettings(); }
    /// The page's settings as its fields hold them (the job's name and file for a job's page).
    JobSettings PageSettings() { return GatherSettings(); }
    /// The page's schedule as its fields show it.
    JobSchedule PageSchedule() const { return FieldSchedule(); }
    /// The scheduler's name of the runs the window makes of a job's page: a name no job file
    /// can have, so that the window's own settings keep theirs meanwhile.
    static constexpr const char* kShownJobRun =
        "\x01"
        "page";

    /// "Job options…": edits how the window's own settings publish (only changed pages, the
    /// watch on the source, the public address, the pages kept); "Save Setting" stores them.
    void OnJobOptions();
    /// "Rules…": the rules editor on the window's rules; the Replace fields are rule 1.
    void OnRules();
    /// Asks whether to go on when a rule's pattern is malformed: true when none is, or the user
    /// says yes. `asJob`: the fields are, or are to be, a job's, which refuses a malformed
    /// pattern in any rule; the window's own settings refuse it after rule 1 only.
    bool ConfirmMalformedPatterns(bool asJob);
    /// Shows the findings of the pattern field as its tooltip, as the pattern is typed.
    void ShowPatternFindings();
    QAction* JobOptionsItem() const { return jobOptionsItem_; }
    /// How the window's own settings publish, as "Read Setting" or "Job options…" left them.
    const PublishOptions& WindowPublishOptions() const { return publishOptions_; }

    /// The preview window, once a preview was asked for; otherwise null.
    CPreviewDialog* PreviewWindow() const { return previewWindow_; }

    /// Runs the window modally until the user quits: while it waits in the system tray the
    /// program goes on (the schedule too), and "Show window" opens it again. Returns the last
    /// modal result.
    int RunUntilQuit();
    /// The tray icon, when the desktop has a system tray; otherwise null.
    QSystemTrayIcon* TrayIcon() const { return trayIcon_; }
    /// The tray menu's items: show the window, update at once, the jobs to run now, quit.
    QAction* TrayShowItem() const { return trayShowItem_; }
    QMenu* TrayJobsMenu() const { return trayJobsMenu_; }
    QAction* TrayUpdateItem() const { return trayUpdateItem_; }
    QAction* TrayQuitItem() const { return trayQuitItem_; }
    /// Whether the window is hidden while the program waits in the tray.
    bool InTray() const { return inTray_; }

    /// The status line under the buttons, as shown.
    const StatusLine& CurrentStatusLine() const;
    /// Brings the status line, the "Stop schedule" item and the tray's tooltip up to date with
    /// the schedule, the running update and the last outcome.
    void RefreshStatus();

    /// WM_UPLOAD_STATUS, and the end of the window's own run in the scheduler: re-enables the
    /// update buttons, shows the outcome (the caption of "Go Update", its tooltip, the status
    /// line, an error box for a file or pattern error, a desktop notification for a failed
    /// scheduled run), and starts timer 1 again while the window's schedule is started.
    /// `outcome` points to the run's UpdateOutcome, or is 0.
    LRESULT OnUploadStatus(WPARAM text, LPARAM outcome);
    /// WM_UPDATE_STAGE: shows "Replacing" on "Go Update" while the replacement runs.
    LRESULT OnUpdateStage(WPARAM stageName, LPARAM);

    /// The outcome of the latest run that reported back; none before the first.
    const std::optional<UpdateOutcome>& LastOutcome() const { return lastOutcome_; }
    /// When the pending retry of a failed scheduled run is due; none when no retry is pending.
    std::optional<std::time_t> PendingRetry() const;
    /// A run of the window's own settings waits or goes on.
    bool IsUpdating() const { return updating_; }

    /// The scheduler of the window's own settings and of every job beside them; the window
    /// owns it.
    CScheduler* Scheduler() const { return scheduler_; }
    /// The name under which the window's own settings are a job of the scheduler: a name no
    /// job file can have.
    static constexpr const char* kWindowJob = "";

    /// The waits before the retries of a scheduled run that failed on the network, in seconds.
    static constexpr const int (&kRetryDelaysSeconds)[3] = CScheduler::kRetryDelaysSeconds;

    /// The schedule's timer: identifier and period.
    static constexpr int kScheduleTimer = 1;
    static constexpr int kSchedulePeriodMs = 1000;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    /// A tick of timer 1: runs the job when the configured time has come.
    void OnTimer(int id) override;
    LRESULT OnMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;
    /// Keeps the window open on Esc and Enter; Enter on a focused button presses it.
    void keyPressEvent(QKeyEvent* event) override;
    /// The close box: while the schedule runs and a tray is there, the window may go into the
    /// tray instead (asked once, the answer kept in the settings file); otherwise it closes and
    /// the program ends.
    void closeEvent(QCloseEvent* event) override;

private:
    /// What the fields of a page hold, to put back when the page is shown again.
    struct PageFields {
        std::vector<std::pair<int, std::string>> texts;
        int replaceFlag = 0;
        int replacementMode = 0;
        int scheduleMode = 0;
        PublishOptions publish;
    };
    /// The window's own page while a job's page is shown.
    struct OwnPage {
        PageFields fields;
        JobSettings settings;
        JobSchedule schedule;
        std::string settingsFile;
        std::optional<UpdateOutcome> lastOutcome;
    };
    PageFields CaptureFields();
    void RestoreFields(const PageFields& fields);
    /// The scheduler's name of the runs of the shown page.
    std::string PageRun() const { return shownJob_.empty() ? kWindowJob : kShownJobRun; }
    /// Whether the shown page runs on its schedule: the window's started schedule, or an
    /// enabled job.
    bool PageScheduleStarted() const;
    /// The caption, "Go Update", "Update Immediately" and "Stop schedule" as the shown page's
    /// state has them.
    void ShowPageState();
    /// Follows the end of a run that is not the shown page's own.
    void OnOtherRunFinished(const std::string& name, const UpdateOutcome& outcome);
    /// A desktop notification for a scheduled, retried or watched run that failed, and one when
    /// such a run of a page that failed completes again.
    void NotifyScheduledOutcome(const std::string& name, const UpdateOutcome& outcome);
    /// "Go Update" and "Stop schedule" on a job's page: the fields go into its file, with
    /// ENABLED as asked.
    void SetShownJobEnabled(bool enabled);
    /// Writes the fields into the settings file at `path`; raises as the profile does.
    void WriteFieldsTo(const std::string& path);
    /// The settings file of the window's own page, whichever page is shown.
    std::string OwnSettingsFile() const;
    /// The window's own schedule and settings, whichever page is shown.
    JobSchedule OwnSchedule() const;
    JobSettings OwnSettings();
    /// Whether any job this window runs is scheduled or watched.
    bool AnyJobStarted() const;
    /// After "Save Setting" on a job's page: a typed password that the keyring does not hold
    /// yet is kept there, after asking.
    void KeepTypedJobPassword();
    /// Fills the tray's jobs menu.
    void FillTrayJobsMenu();

    /// Gives the window its frame: title bar, minimise and close boxes, no maximise box.
    void SetUpFrame();
    /// The window's menu row, created on first use.
    QMenuBar* MenuRow();
    /// Puts the About item (string 101) into the window's menu row, when the string is not empty.
    void AppendAboutItem();
    /// Puts the "Schedule" menu beside the About item: Preview (Ctrl+P), Stop schedule, Open run
    /// log.
    void AppendScheduleMenu();
    /// Makes the window's settings a job of the scheduler and follows its runs.
    void ConnectScheduler();
    /// The window's schedule as its fields show it now.
    JobSchedule FieldSchedule() const;
    /// Whether the window's own schedule is started.
    bool WindowScheduleStarted() const;
    /// Puts the tray icon with its menu into the system tray, when the desktop has one.
    void SetUpTray();
    /// Gives the tray icon the status line as its tooltip.
    void ShowStatusInTray();
    /// Whether the schedule would still do something: timer 1 runs, a run goes on, or a retry
    /// waits.
    bool ScheduleIsActive() const;
    /// The kept answer to "keep running in the tray?", asking the user the first time.
    bool KeepRunningInTray();
    /// Hides the window into the tray; the schedule goes on.
    void GoToTray();
    /// Opens the window again from the tray, or brings it to the front.
    void ShowFromTray();
    /// Ends the program from the tray's menu, without asking.
    void QuitFromTray();
    /// The state of the schedule as the status line describes it.
    ScheduleStatus CurrentScheduleStatus() const;
    /// Connects the controls' signals to the handlers: the dialog's message map.
    void ConnectHandlers();
    /// Shows the message of the first empty required field; true when all six are filled.
    bool CheckSettings();
    /// Fills a JobSettings record from the controls.
    JobSettings GatherSettings();
    /// Puts the rules kept beside the Replace fields (rule 1's flags and must-match, the further
    /// rules) into `settings`.
    void PutWindowRules(JobSettings& settings) const;
    /// Asks the scheduler to run the window's settings at once. Timer 1 stops while the run
    /// goes on.
    void RunJobFromWindow(UpdateTrigger trigger);
    /// Starts (or restarts) timer 1, which ticks the scheduler while the window's schedule is
    /// started.
    void StartScheduleTimer();
    /// Makes sure that Setting.ini exists in the current directory (start-up check).
    void EnsureSettingsFileExists();

public:
    // Control objects, bound to their controls by the value exchange.
    QPushButton* updateImmediatelyButton = nullptr;  ///< 1031
    QPushButton* goUpdateButton = nullptr;           ///< 1014
    QLineEdit* ftpServerEdit = nullptr;              ///< 1030
    QLineEdit* ftpPathEdit = nullptr;                ///< 1013
    QLineEdit* ftpPasswordEdit = nullptr;            ///< 1012
    QLineEdit* ftpUserEdit = nullptr;                ///< 1011
    QComboBox* secondBox = nullptr;                  ///< 1027
    QComboBox* minuteBox = nullptr;                  ///< 1026
    QComboBox* hourBox = nullptr;                    ///< 1024
    QLineEdit* replaceToEdit = nullptr;              ///< 1008
    QLineEdit* replacePatternEdit = nullptr;         ///< 1007
    QLineEdit* targetPathEdit = nullptr;             ///< 1003
    QLineEdit* sourceFileEdit = nullptr;             ///< 1001
    /// The replacement check box's state after the last value exchange (1006).
    int replaceFlag = 0;

private:
    /// The application icon (resource 128): the window's big and small icon.
    QIcon icon_;
    QMenuBar* menuBar_ = nullptr;
    QAction* aboutItem_ = nullptr;
    CScheduler* scheduler_ = nullptr;
    CJobFolder* jobs_ = nullptr;
    std::shared_ptr<CSchedulerLock> jobsLock_;
    QTimer* jobsLockTimer_ = nullptr;
    CJobsDialog* jobsWindow_ = nullptr;
    QAction* jobsItem_ = nullptr;
    QAction* jobOptionsItem_ = nullptr;
    QAction* rulesItem_ = nullptr;
    /// How the window's own settings publish; a file without the keys reads as their defaults.
    PublishOptions publishOptions_;
    /// The window's rules: the first one's pattern, replacement and mode are the Replace fields,
    /// which stand for it; its flags and must-match and every further rule are kept here.
    std::vector<RewriteRule> windowRules_{RewriteRule()};
    /// The keyring's absence was told once.
    bool toldNoKeyring_ = false;
    std::string shownJob_;
    std::optional<OwnPage> ownPage_;
    QString ownTitle_;
    QAction* ownSettingsItem_ = nullptr;
    QMenu* trayJobsMenu_ = nullptr;
    /// The pages whose last scheduled or watched run failed: their next success is told.
    std::set<std::string> failing_;
    std::optional<UpdateOutcome> lastOutcome_;
    /// The caption of "Go Update" before "Replacing" took its place.
    std::optional<std::string> captionBeforeStage_;
    QMenu* scheduleMenu_ = nullptr;
    QAction* previewItem_ = nullptr;
    QAction* stopScheduleItem_ = nullptr;
    QAction* openRunLogItem_ = nullptr;
    QAction* rollBackItem_ = nullptr;
    QPointer<CRollBackDialog> rollBackWindow_;
    CStatusRow* statusRow_ = nullptr;
    CPreviewDialog* previewWindow_ = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QAction* trayShowItem_ = nullptr;
    QAction* trayUpdateItem_ = nullptr;
    QAction* trayQuitItem_ = nullptr;
    bool inTray_ = false;
    /// The user chose "Quit": the window closes without asking.
    bool quitting_ = false;
    /// The loop that keeps the program going while the window waits in the tray.
    QEventLoop* trayLoop_ = nullptr;
    /// A run started from the window has not reported back yet, and the step it is at.
    bool updating_ = false;
    std::string updateStage_;
};
