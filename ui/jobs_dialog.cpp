/*
 * Shows the jobs of a CJobFolder in a table, each row merged from the job's file, the CScheduler's
 * state and the newest outcome in the run log. Refresh rebuilds every row when either object
 * signals Changed, and when a one-second timer sees the run log's time or size change. It keeps
 * the selected job by name across the rebuild. The buttons either change a job's file and then
 * call jobs_->Rescan(), or load the job into the main window through OpenJob. Yes-or-no questions
 * and name prompts go through replaceable static function objects, which tests swap with
 * SetQuestion and SetNamePrompt.
 */
#include "ui/jobs_dialog.h"

#include <sys/stat.h>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <initializer_list>

#include "platform/byte_text.h"
#include "platform/file_exception.h"
#include "platform/printable_text.h"
#include "ui/job_options_dialog.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "workflow/job_folder.h"
#include "workflow/keyring.h"
#include "workflow/run_log.h"
#include "workflow/scheduler.h"
#include "workflow/status_line.h"

namespace {

// A function-local static, made on first use and shared by every Jobs window. The default asks
// with an unparented QMessageBox, and only Yes counts as true.
CJobsDialog::Question& CurrentQuestion() {
    static CJobsDialog::Question question = [](const std::string& text) {
        return QMessageBox::question(nullptr, QStringLiteral("Tidewell"), FromBytes(text)) ==
               QMessageBox::Yes;
    };
    return question;
}

CJobsDialog::NamePrompt& CurrentNamePrompt() {
    // A cancelled QInputDialog returns an empty string, which callers treat the same as no name
    // given.
    static CJobsDialog::NamePrompt prompt = [](const std::string& text) {
        return QInputDialog::getText(nullptr, QStringLiteral("Tidewell"), FromBytes(text))
            .toStdString();
    };
    return prompt;
}

}  // namespace

// Returning the previous function lets a test put the real one back when it is done.
CJobsDialog::Question CJobsDialog::SetQuestion(Question question) {
    Question previous = CurrentQuestion();
    CurrentQuestion() = std::move(question);
    return previous;
}

bool CJobsDialog::Ask(const std::string& text) {
    return CurrentQuestion()(text);
}

CJobsDialog::NamePrompt CJobsDialog::SetNamePrompt(NamePrompt prompt) {
    NamePrompt previous = CurrentNamePrompt();
    CurrentNamePrompt() = std::move(prompt);
    return previous;
}

CJobsDialog::CJobsDialog(CMainDialog* mainWindow, CScheduler* scheduler, CJobFolder* jobs)
    : QDialog(mainWindow), mainWindow_(mainWindow), scheduler_(scheduler), jobs_(jobs) {
    // A window of its own, not a dialog kept above the main window (which it would cover);
    // still the main window's child, so its modal loop lets it take input.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Tidewell: Jobs"));
    setObjectName(QStringLiteral("jobsWindow"));
    // ColumnCount, the enum's last member, is the number of columns (eight), matching the eight
    // header labels in enum order.
    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setHorizontalHeaderLabels({"Name", "Enabled", "Watch", "Source file", "Server",
                                       "Schedule", "Next due", "Last outcome"});
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Columns as wide as their text; the source file and the outcome take what is left, and
    // the whole text of every cell is in its tooltip.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its text except Source, which the user can resize, and the last column,
    // LastOutcome, which stretches to the window's edge.
    table_->horizontalHeader()->setSectionResizeMode(Source, QHeaderView::Interactive);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setTextElideMode(Qt::ElideMiddle);
    runner_ = new QLabel(this);
    runner_->setObjectName(QStringLiteral("jobsRunner"));
    runner_->setTextFormat(Qt::PlainText);  // names another process's holder as it is
    runner_->setWordWrap(true);
    new_ = new QPushButton(QStringLiteral("&New…"), this);
    copy_ = new QPushButton(QStringLiteral("New from &copy…"), this);
    rollBack_ = new QPushButton(QStringLiteral("Roll &back…"), this);
    save_ = new QPushButton(QStringLiteral("&Save window as job…"), this);
    open_ = new QPushButton(QStringLiteral("&Open in window"), this);
    run_ = new QPushButton(QStringLiteral("&Run now"), this);
    enable_ = new QPushButton(QStringLiteral("&Enable / Disable"), this);
    remove_ = new QPushButton(QStringLiteral("Re&move…"), this);
    options_ = new QPushButton(QStringLiteral("Op&tions…"), this);
    // Rows of three buttons, so that the window fits a narrow screen at a large scale: making
    // jobs, then acting on the selected one.
    const auto row = [](std::initializer_list<QPushButton*> buttons) {
        auto* line = new QHBoxLayout;
        for (QPushButton* button : buttons) {
            line->addWidget(button);
        }
        line->addStretch();
        return line;
    };
    for (QPushButton* button :
         {new_, copy_, save_, open_, run_, enable_, rollBack_, options_, remove_}) {
        // Without autoDefault, Enter in the table does not press whichever button last had focus.
        button->setAutoDefault(false);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(runner_);
    layout->addLayout(row({new_, copy_, save_}));
    layout->addLayout(row({open_, run_, enable_}));
    layout->addLayout(row({rollBack_, options_, remove_}));
    // As large as is useful, never larger than the screen it opens on.
    const QScreen* screen = mainWindow != nullptr && mainWindow->screen() != nullptr
                                ? mainWindow->screen()
                                : QGuiApplication::primaryScreen();
    // Example: an available 1280×720 screen gives min(900, 1152) by min(420, 576), so 900×420. An
    // 800×480 screen gives 720×384. With no screen at all, the fallback rect gives 810×336.
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 900, 420);
    resize(std::min(900, room.width() * 9 / 10), std::min(420, room.height() * 8 / 10));

    connect(new_, &QPushButton::clicked, this, [this] { OnNew(); });
    connect(copy_, &QPushButton::clicked, this, [this] { OnCopy(); });
    connect(rollBack_, &QPushButton::clicked, this, [this] { OnRollBack(); });
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { FollowSelection(); });
    connect(save_, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(open_, &QPushButton::clicked, this, [this] { OnOpen(); });
    connect(run_, &QPushButton::clicked, this, [this] { OnRun(); });
    connect(enable_, &QPushButton::clicked, this, [this] { OnEnable(); });
    connect(remove_, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(options_, &QPushButton::clicked, this, [this] { OnOptions(); });
    connect(scheduler_, &CScheduler::Changed, this, [this] { Refresh(); });
    connect(jobs_, &CJobFolder::Changed, this, [this] { Refresh(); });
    // Runs of other processes land in the run log: the table follows it while it is shown.
    auto* logWatch = new QTimer(this);
    // The stamp adds the modification time in nanoseconds to the file size, so a rewrite or an
    // append changes it. It is 0 when there is no log path or stat fails. The stamp is only stored
    // while the window is visible, so a change made while it is hidden still triggers a Refresh on
    // the first tick after it is shown.
    connect(logWatch, &QTimer::timeout, this, [this] {
        struct stat status {};
        const std::string path = RunLogPath();
        const long long stamp =
            !path.empty() && ::stat(path.c_str(), &status) == 0
                ? status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec + status.st_size
                : 0;
        if (stamp != runLogStamp_ && isVisible()) {
            runLogStamp_ = stamp;
            Refresh();
        }
    });
    logWatch->start(1000);
    Refresh();
}

void CJobsDialog::Refresh() {
    // Taken before setRowCount and setItem replace the items, which loses the selection. It is
    // restored by name afterwards if the job is still listed.
    const std::string selected = SelectedJob();
    const std::vector<JobFile> files = jobs_->Jobs();
    table_->setRowCount(static_cast<int>(files.size()));
    int row = 0;
    for (const JobFile& file : files) {
        const std::optional<JobState> state = scheduler_->State(file.name);
        std::string next;
        std::string last;
        // The first matching case wins. A file error fills only the outcome column, and a disabled
        // job shows "disabled" even if the scheduler reports it running or due.
        if (!file.error.empty()) {
            last = "Error: " + file.error;
        } else if (!file.enabled) {
            next = "disabled";
        } else if (state && state->running) {
            next = state->stage.empty() ? "Updating" : "Updating: " + state->stage;
        } else if (state && state->queued) {
            next = "waiting for another job";
        } else if (state && state->retryDue) {
            next = "Retry: " + DescribeMoment(*state->retryDue);
        } else if (state && state->nextDue) {
            next = DescribeMoment(*state->nextDue);
        }
        // The newest run, whichever process made it: this one, or another that wrote it to
        // the run log (a timer's --run-once, --serve).
        std::optional<UpdateOutcome> outcome = state ? state->lastOutcome : std::nullopt;
        // The log's outcome replaces the scheduler's only when it started strictly later. With
        // equal start times the scheduler's own outcome stays.
        if (const std::optional<UpdateOutcome> logged = LastOutcomeOfJob(file.name);
            logged && (!outcome || logged->started > outcome->started)) {
            outcome = logged;
        }
        // A job whose file has an error keeps "Error: …" in the outcome column instead of its last
        // run.
        if (outcome && file.error.empty()) {
            last = DescribeDatedOutcome(*outcome);
        }
        const bool usable = file.error.empty();
        // The entries follow the Column enum. A file with an error shows blank Enabled, Watch and
        // Schedule cells rather than values from settings that could not be read.
        const std::string texts[ColumnCount] = {
            file.name,
            usable ? (file.enabled ? "yes" : "no") : std::string(),
            usable ? (file.settings.publish.watch ? "yes" : "no") : std::string(),
            file.settings.sourcePath,
            file.settings.ftpServer,
            file.error.empty() ? DescribeJobSchedule(file.schedule) : std::string(),
            next,
            last};
        for (int column = 0; column < ColumnCount; ++column) {
            // Paths and reasons are the user's text: control characters show written out.
            const QString shown = FromBytes(PrintableText(texts[column]));
            // Each refresh makes fresh items, and the table takes ownership of them. The tooltip
            // carries the whole text that the middle-elided cell may cut.
            auto* item = new QTableWidgetItem(shown);
            item->setToolTip(shown);
            table_->setItem(row, column, item);
        }
        ++row;
    }
    if (!selected.empty()) {
        SelectJob(selected);
    }
    // Called even when nothing was reselected, so that the buttons match the rebuilt table.
    FollowSelection();
    const std::string runner = mainWindow_->JobsRunner();
    runner_->setText(FromBytes(runner.empty() ? std::string()
                                              : "The jobs run in " + runner +
                                                    "; this window shows them from the run log "
                                                    "and takes over when it ends."));
    // The line is hidden when this process runs the jobs itself, that is, when JobsRunner() is
    // empty.
    runner_->setVisible(!runner.empty());
}

bool CJobsDialog::SelectJob(const std::string& name) {
    for (int row = 0; row < table_->rowCount(); ++row) {
        // A linear scan of the Name column; the first row whose text equals `name` is selected.
        if (table_->item(row, Name)->text().toStdString() == name) {
            table_->selectRow(row);
            return true;
        }
    }
    return false;
}

std::string CJobsDialog::SelectedJob() const {
    const QList<QTableWidgetItem*> items = table_->selectedItems();
    if (items.isEmpty()) {
        return {};
    }
    // Selection is by whole rows, so the first selected item gives the row, and the name is read
    // from its Name cell whatever the column of that item.
    return table_->item(items.first()->row(), Name)->text().toStdString();
}

void CJobsDialog::FollowSelection() {
    const bool selected = !SelectedJob().empty();
    for (QPushButton* button : {copy_, open_, run_, enable_, rollBack_, options_, remove_}) {
        button->setEnabled(selected);
    }
}

std::string CJobsDialog::AskNewJobName() {
    const std::string name =
        CurrentNamePrompt()("Name of the new job (letters, digits, '-', '_' and '.'):");
    // A cancelled prompt returns empty without a message. An invalid name is reported and also
    // returns empty, and every caller stops on empty.
    if (name.empty()) {
        return {};
    }
    if (!IsValidJobName(name)) {
        AfxMessageBox("\"" + name + "\" is no job name: use letters, digits, '-', '_' and '.'.");
        return {};
    }
    return name;
}

void CJobsDialog::OnNew() {
    const std::string name = AskNewJobName();
    if (name.empty()) {
        return;
    }
    // A new name must not collide with an existing file. The main window is only raised and
    // activated when OpenJob reports success.
    if (std::filesystem::exists(JobFilePath(jobs_->Folder(), name))) {
        AfxMessageBox("The job \"" + name + "\" exists already: choose another name.");
        return;
    }
    if (mainWindow_->OpenJob(JobFilePath(jobs_->Folder(), name))) {
        mainWindow_->raise();
        mainWindow_->activateWindow();
    }
}

void CJobsDialog::OnCopy() {
    const std::string original = SelectedJob();
    if (original.empty()) {
        return;
    }
    const std::string name = AskNewJobName();
    if (name.empty()) {
        return;
    }
    const std::string path = JobFilePath(jobs_->Folder(), name);
    if (std::filesystem::exists(path)) {
        AfxMessageBox("The job \"" + name + "\" exists already: choose another name.");
        return;
    }
    std::error_code error;
    // With an error_code, copy_file reports failure instead of throwing. It also fails if the
    // target appeared since the exists() check above.
    std::filesystem::copy_file(JobFilePath(jobs_->Folder(), original), path, error);
    if (error) {
        AfxMessageBox("The job \"" + original + "\" could not be copied: " + error.message(),
                      MessageBoxIcon::Error);
        return;
    }
    try {
        // The copy waits for its own source and "Go Update" before it publishes anything.
        SetJobEnabled(path, false);
    } catch (const CFileException& failure) {
        AfxMessageBox("The job \"" + name + "\" could not be saved: " + failure.Describe(),
                      MessageBoxIcon::Error);
        return;
    }
    // The same account: its kept password goes with it, so that nothing is typed twice.
    const KeyringAnswer kept = ReadJobPassword(original);
    if (kept.password) {
        StoreJobPassword(name, ReadJobFile(path).settings, *kept.password);
    }
    // Rescan comes before SelectJob, which can only find rows already in the table.
    jobs_->Rescan();
    SelectJob(name);
    if (mainWindow_->OpenJob(path)) {
        mainWindow_->raise();
        mainWindow_->activateWindow();
    }
}

void CJobsDialog::OnRollBack() {
    const std::string name = SelectedJob();
    // The main window's roll-back starts only after the job's page has been loaded into it.
    if (!name.empty() && mainWindow_->OpenJob(JobFilePath(jobs_->Folder(), name))) {
        mainWindow_->OnRollBack();
    }
}

void CJobsDialog::OnSave() {
    // The fields first: no name is asked for settings that cannot be a job, nor for a pattern
    // the user would rather mend (a job refuses to run a malformed one).
    if (!mainWindow_->CheckPageFields() || !mainWindow_->ConfirmMalformedPatterns(true)) {
        return;
    }
    const std::string name = AskNewJobName();
    if (name.empty()) {
        return;
    }
    // Replacement is asked only when the file exists. SaveAsJob receives the same question
    // function, so any further questions it asks go through the installed one too.
    if (std::filesystem::exists(JobFilePath(jobs_->Folder(), name)) &&
        !CurrentQuestion()("The job \"" + name + "\" exists. Replace it?")) {
        return;
    }
    mainWindow_->SaveAsJob(jobs_->Folder(), name, CurrentQuestion());
    jobs_->Rescan();
    SelectJob(name);
}

void CJobsDialog::OnOpen() {
    const std::string name = SelectedJob();
    if (!name.empty() && mainWindow_->OpenJob(JobFilePath(jobs_->Folder(), name))) {
        mainWindow_->raise();
        mainWindow_->activateWindow();
    }
}

void CJobsDialog::OnRun() {
    const std::string name = SelectedJob();
    if (name.empty()) {
        return;
    }
    if (!scheduler_->RunNow(name)) {
        // RunNow failing while the scheduler still has the job is read as already waiting. If the
        // scheduler does not have it, the job cannot run here.
        AfxMessageBox(scheduler_->HasJob(name)
                          ? "The job \"" + name + "\" is already waiting to run."
                          : "The job \"" + name + "\" cannot run here: see its last outcome.");
    }
}

void CJobsDialog::OnEnable() {
    const std::string name = SelectedJob();
    // The job is looked up again in the folder's current list. A job with a file error, or an
    // empty selection, matches nothing, so nothing is toggled.
    for (const JobFile& file : jobs_->Jobs()) {
        if (file.name == name && file.error.empty()) {
            SetJobEnabled(file.path, !file.enabled);
            jobs_->Rescan();
        }
    }
}

void CJobsDialog::OnRemove() {
    const std::string name = SelectedJob();
    if (name.empty() ||
        !CurrentQuestion()("Remove the job \"" + name + "\"? Its file is deleted.")) {
        return;
    }
    // Its password goes too, kept for the server and user the file named.
    const JobFile removed = ReadJobFile(JobFilePath(jobs_->Folder(), name));
    std::error_code error;
    std::filesystem::remove(JobFilePath(jobs_->Folder(), name), error);
    if (error) {
        AfxMessageBox("The job \"" + name + "\" could not be removed: " + error.message(),
                      MessageBoxIcon::Error);
        return;
    }
    DeleteJobPassword(name, removed.settings);
    jobs_->Rescan();
}

void CJobsDialog::OnOptions() {
    const std::string name = SelectedJob();
    // Stops at the first job with the selected name. No match, a cancelled dialog or a failed save
    // each leave the file and the folder's list as they were.
    for (const JobFile& file : jobs_->Jobs()) {
        if (file.name != name) {
            continue;
        }
        if (!file.error.empty()) {
            AfxMessageBox(
                "The job \"" + name + "\" cannot be edited here: " + PrintableText(file.error),
                MessageBoxIcon::Error);
            return;
        }
        CJobOptionsDialog dialog(file.settings.publish, name, this);
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        try {
            // The whole PublishOptions goes back, including the folder fields the dialog left
            // untouched, because Options() starts from the options it was given.
            SetJobPublishOptions(file.path, dialog.Options());
        } catch (const CFileException& error) {
            AfxMessageBox(
                "The options of the job \"" + name + "\" could not be saved: " + error.Describe(),
                MessageBoxIcon::Error);
            return;
        }
        jobs_->Rescan();
        return;
    }
}
