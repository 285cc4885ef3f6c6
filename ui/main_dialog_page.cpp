// The page the main window shows: its own settings, or one job opened from the Jobs window.
// Whichever it is, every button and menu item acts on it: its file, its history and record, its
// password and its schedule. The window's own fields wait meanwhile, and its own schedule goes
// on with them.
#include <QAction>
#include <QPushButton>
#include <filesystem>

#include "platform/byte_text.h"
#include "platform/file_exception.h"
#include "platform/printable_text.h"
#include "resources/resource_ids.h"
#include "transfer/netrc.h"
#include "ui/jobs_dialog.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "ui/plain_text.h"
#include "workflow/job_folder.h"
#include "workflow/keyring.h"
#include "workflow/publish_options.h"
#include "workflow/settings_file.h"

namespace {

/// The text fields and time boxes a page fills.
constexpr int kPageTexts[] = {
    IDC_SOURCE_FILE, IDC_TARGET_PATH,     IDC_HOUR,         IDC_MINUTE,
    IDC_SECOND,      IDC_REPLACE_PATTERN, IDC_REPLACE_TO,   IDC_FTP_USER,
    IDC_FTP_SERVER,  IDC_FTP_PATH,        IDC_FTP_PASSWORD,
};

}  // namespace

CMainDialog::PageFields CMainDialog::CaptureFields() {
    PageFields fields;
    for (const int id : kPageTexts) {
        fields.texts.emplace_back(id, GetDlgItemText(id));
    }
    UpdateData(true);
    fields.replaceFlag = replaceFlag;
    fields.replacementMode = GetCheckedRadioButton(IDC_REPLACE_ONCE, IDC_REPLACE_ALL);
    fields.scheduleMode = GetCheckedRadioButton(IDC_DAILY, IDC_HOURS);
    fields.publish = publishOptions_;
    return fields;
}

void CMainDialog::RestoreFields(const PageFields& fields) {
    for (const auto& [id, text] : fields.texts) {
        SetDlgItemText(id, text);
    }
    if (fields.replacementMode != 0) {
        CheckRadioButton(IDC_REPLACE_ONCE, IDC_REPLACE_ALL, fields.replacementMode);
    }
    if (fields.scheduleMode != 0) {
        CheckRadioButton(IDC_DAILY, IDC_HOURS, fields.scheduleMode);
    }
    publishOptions_ = fields.publish;
    replaceFlag = fields.replaceFlag;
    UpdateData(false);
    OnReplaceCheck();
}

bool CMainDialog::OpenJob(const std::string& path) {
    const std::string name = std::filesystem::path(path).stem().string();
    std::optional<OwnPage> own = std::move(ownPage_);
    if (shownJob_.empty()) {
        own = OwnPage{CaptureFields(), GatherSettings(), FieldSchedule(), SettingsFilePath(),
                      lastOutcome_};
    }
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        if (!ReadSettingsFrom(path)) {
            ownPage_ = std::move(own);
            return false;
        }
        // A job file without a time runs at 00 there: the fields say so, and save it so.
        for (const int id : {IDC_HOUR, IDC_MINUTE, IDC_SECOND}) {
            if (GetDlgItemText(id).empty()) {
                SetDlgItemText(id, "00");
            }
        }
    } else {
        // A new job: the defaults of a fresh window, the folder and account left to the user.
        for (const int id : kPageTexts) {
            SetDlgItemText(id, "");
        }
        SetComboCurSel(IDC_HOUR, 3);
        SetComboCurSel(IDC_MINUTE, 0);
        SetComboCurSel(IDC_SECOND, 0);
        CheckRadioButton(IDC_REPLACE_ONCE, IDC_REPLACE_ALL, IDC_REPLACE_ONCE);
        CheckRadioButton(IDC_DAILY, IDC_HOURS, IDC_DAILY);
        publishOptions_ = NewJobPublishOptions();
        replaceFlag = 0;
        UpdateData(false);
        OnReplaceCheck();
    }
    ownPage_ = std::move(own);
    shownJob_ = name;
    SetSettingsFile(path);
    // The job's password is the keyring's, never the one typed for another page.
    SetDlgItemText(IDC_FTP_PASSWORD, "");
    const KeyringAnswer answer = ReadJobPassword(name);
    if (answer.password) {
        SetDlgItemText(IDC_FTP_PASSWORD, *answer.password);
    } else if (!answer.answered && !toldNoKeyring_ &&
               !TypedPasswordIsOptional(GetDlgItemText(IDC_FTP_SERVER),
                                        GetDlgItemText(IDC_FTP_USER))) {
        toldNoKeyring_ = true;
        AfxMessageBox("The password of the job \"" + name +
                      "\" cannot come from the desktop keyring: " + answer.problem +
                      ". Type it into \"FTP Password\", or keep it in ~/.netrc.");
    }
    const std::optional<JobState> state = scheduler_->State(name);
    lastOutcome_ = state ? state->lastOutcome : std::nullopt;
    ShowPageState();
    return true;
}

void CMainDialog::ShowOwnSettings() {
    if (shownJob_.empty() || !ownPage_) {
        return;
    }
    RestoreFields(ownPage_->fields);
    SetSettingsFile(ownPage_->settingsFile);
    lastOutcome_ = ownPage_->lastOutcome;
    shownJob_.clear();
    ownPage_.reset();
    ShowPageState();
}

std::string CMainDialog::OwnSettingsFile() const {
    return ownPage_ ? ownPage_->settingsFile : SettingsFilePath();
}

JobSchedule CMainDialog::OwnSchedule() const {
    return ownPage_ ? ownPage_->schedule : FieldSchedule();
}

JobSettings CMainDialog::OwnSettings() {
    return ownPage_ ? ownPage_->settings : GatherSettings();
}

bool CMainDialog::PageScheduleStarted() const {
    if (shownJob_.empty()) {
        return WindowScheduleStarted();
    }
    const JobFile file = ReadJobFile(SettingsFilePath());
    return file.error.empty() && file.enabled;
}

void CMainDialog::ShowPageState() {
    setWindowTitle(shownJob_.empty()
                       ? ownTitle_
                       : ownTitle_ + QStringLiteral(" — job \"") +
                             QString::fromStdString(shownJob_) + QStringLiteral("\""));
    if (ownSettingsItem_ != nullptr) {
        ownSettingsItem_->setEnabled(!shownJob_.empty());
    }
    const std::optional<JobState> run = scheduler_->State(PageRun());
    updating_ = run && (run->running || run->queued);
    updateStage_ = run && run->running ? run->stage : std::string();
    captionBeforeStage_.reset();
    const bool started = PageScheduleStarted();
    SetDlgItemText(IDC_GO_UPDATE, updating_ ? "Updating" : started ? "Timing" : "Go Update");
    EnableDlgItem(IDC_GO_UPDATE, !updating_ && !started);
    EnableDlgItem(IDC_UPDATE_IMMEDIATELY, !updating_);
    goUpdateButton->setToolTip(lastOutcome_ ? PlainTextForDisplay(FromBytes(
                                                  PrintableText(DescribeLastUpdate(*lastOutcome_))))
                                            : QString());
    RefreshStatus();
}

void CMainDialog::SetShownJobEnabled(bool enabled) {
    const std::string path = SettingsFilePath();
    try {
        WriteFieldsTo(path);
        SetJobEnabled(path, enabled);
    } catch (const CFileException& error) {
        AfxMessageBox("The job \"" + shownJob_ + "\" could not be saved: " + error.Describe(),
                      MessageBoxIcon::Error);
        return;
    } catch (const std::invalid_argument& error) {
        AfxMessageBox("The job \"" + shownJob_ + "\" could not be saved: " + error.what(),
                      MessageBoxIcon::Error);
        return;
    }
    if (jobs_ != nullptr) {
        jobs_->Rescan();
    }
    ShowPageState();
}

bool CMainDialog::AnyJobStarted() const {
    if (jobs_ == nullptr || jobs_->Observing()) {
        return false;  // another process runs them, and goes on after this window
    }
    for (const JobState& state : scheduler_->States()) {
        if (state.name != kWindowJob && state.name != kShownJobRun && state.started) {
            return true;
        }
    }
    return false;
}

void CMainDialog::KeepTypedJobPassword() {
    const std::string typed = GetDlgItemText(IDC_FTP_PASSWORD);
    if (shownJob_.empty() || typed.empty()) {
        return;
    }
    // Kept for the server and user the page now names, so that it never goes anywhere else.
    const JobSettings account = GatherSettings();
    const KeyringAnswer kept = ReadJobPassword(shownJob_, account);
    if (kept.password == typed) {
        return;
    }
    if (!kept.answered) {
        return;  // no keyring to keep it in; told when the page opened
    }
    if (CJobsDialog::Ask("Keep the password of the job \"" + shownJob_ +
                         "\" in the desktop keyring, so that its runs need nobody to type it?")) {
        const KeyringAnswer answer = StoreJobPassword(shownJob_, account, typed);
        if (!answer.answered) {
            AfxMessageBox("The password was not stored: " + answer.problem +
                          ". Runs of the job take it from ~/.netrc.");
        }
    }
}

void CMainDialog::OnOtherRunFinished(const std::string& name, const UpdateOutcome& outcome) {
    if (name == kWindowJob) {
        // The window's own settings ran while a job's page is shown: kept for their page.
        if (ownPage_) {
            ownPage_->lastOutcome = outcome;
        }
        if (WindowScheduleStarted()) {
            StartScheduleTimer();
        }
    } else if (!shownJob_.empty() && (name == shownJob_ || outcome.job == shownJob_)) {
        // The shown job ran on its own schedule (or from the Jobs window): its page shows it.
        lastOutcome_ = outcome;
    }
    if (name == kShownJobRun) {
        ShowPageState();  // a run of a page no longer shown ended: the buttons follow the page
        return;
    }
    RefreshStatus();
}
