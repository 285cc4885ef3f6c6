#include "ui/jobs_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>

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

CJobsDialog::Question& CurrentQuestion() {
    static CJobsDialog::Question question = [](const std::string& text) {
        return QMessageBox::question(nullptr, QStringLiteral("Tidewell"), FromBytes(text)) ==
               QMessageBox::Yes;
    };
    return question;
}

CJobsDialog::NamePrompt& CurrentNamePrompt() {
    static CJobsDialog::NamePrompt prompt = [](const std::string& text) {
        return QInputDialog::getText(nullptr, QStringLiteral("Tidewell"), FromBytes(text))
            .toStdString();
    };
    return prompt;
}

}  // namespace

CJobsDialog::Question CJobsDialog::SetQuestion(Question question) {
    Question previous = CurrentQuestion();
    CurrentQuestion() = std::move(question);
    return previous;
}

CJobsDialog::NamePrompt CJobsDialog::SetNamePrompt(NamePrompt prompt) {
    NamePrompt previous = CurrentNamePrompt();
    CurrentNamePrompt() = std::move(prompt);
    return previous;
}

CJobsDialog::CJobsDialog(CMainDialog* mainWindow, CScheduler* scheduler, CJobFolder* jobs)
    : QDialog(mainWindow), mainWindow_(mainWindow), scheduler_(scheduler), jobs_(jobs) {
    setWindowTitle(QStringLiteral("Tidewell: Jobs"));
    setObjectName(QStringLiteral("jobsWindow"));
    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setHorizontalHeaderLabels(
        {"Name", "Source file", "Server", "Schedule", "Next due", "Last outcome"});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    runner_ = new QLabel(this);
    runner_->setObjectName(QStringLiteral("jobsRunner"));
    runner_->setTextFormat(Qt::PlainText);  // names another process's holder as it is
    runner_->setWordWrap(true);
    save_ = new QPushButton(QStringLiteral("&Save window as job…"), this);
    open_ = new QPushButton(QStringLiteral("&Open in window"), this);
    run_ = new QPushButton(QStringLiteral("&Run now"), this);
    enable_ = new QPushButton(QStringLiteral("&Enable / Disable"), this);
    remove_ = new QPushButton(QStringLiteral("Re&move…"), this);
    options_ = new QPushButton(QStringLiteral("Op&tions…"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {save_, open_, run_, enable_, options_, remove_}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(runner_);
    layout->addLayout(buttons);
    resize(900, 320);

    connect(save_, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(open_, &QPushButton::clicked, this, [this] { OnOpen(); });
    connect(run_, &QPushButton::clicked, this, [this] { OnRun(); });
    connect(enable_, &QPushButton::clicked, this, [this] { OnEnable(); });
    connect(remove_, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(options_, &QPushButton::clicked, this, [this] { OnOptions(); });
    connect(scheduler_, &CScheduler::Changed, this, [this] { Refresh(); });
    connect(jobs_, &CJobFolder::Changed, this, [this] { Refresh(); });
    Refresh();
}

void CJobsDialog::Refresh() {
    const std::string selected = SelectedJob();
    const std::vector<JobFile> files = jobs_->Jobs();
    table_->setRowCount(static_cast<int>(files.size()));
    int row = 0;
    for (const JobFile& file : files) {
        const std::optional<JobState> state = scheduler_->State(file.name);
        std::string next;
        std::string last;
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
        if (state && state->lastOutcome) {
            last = DescribeLastUpdate(*state->lastOutcome);
        } else if (file.error.empty()) {
            last = LastRunOfJob(file.name).value_or("");
        }
        const std::string texts[ColumnCount] = {
            file.name,
            file.settings.sourcePath,
            file.settings.ftpServer,
            file.error.empty() ? DescribeJobSchedule(file.schedule) : std::string(),
            next,
            last};
        for (int column = 0; column < ColumnCount; ++column) {
            // Paths and reasons are the user's text: control characters show written out.
            const QString shown = FromBytes(PrintableText(texts[column]));
            auto* item = new QTableWidgetItem(shown);
            item->setToolTip(shown);
            table_->setItem(row, column, item);
        }
        ++row;
    }
    if (!selected.empty()) {
        SelectJob(selected);
    }
    const std::string runner = mainWindow_->JobsRunner();
    runner_->setText(FromBytes(runner.empty() ? std::string()
                                              : "The jobs run in " + runner +
                                                    "; this window shows them from the run log "
                                                    "and takes over when it ends."));
    runner_->setVisible(!runner.empty());
}

bool CJobsDialog::SelectJob(const std::string& name) {
    for (int row = 0; row < table_->rowCount(); ++row) {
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
    return table_->item(items.first()->row(), Name)->text().toStdString();
}

void CJobsDialog::OnSave() {
    const std::string name =
        CurrentNamePrompt()("Name of the new job (letters, digits, '-', '_' and '.'):");
    if (name.empty()) {
        return;
    }
    if (!IsValidJobName(name)) {
        AfxMessageBox("\"" + name + "\" is no job name: use letters, digits, '-', '_' and '.'.");
        return;
    }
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
    if (!name.empty()) {
        mainWindow_->OpenJob(JobFilePath(jobs_->Folder(), name));
    }
}

void CJobsDialog::OnRun() {
    const std::string name = SelectedJob();
    if (name.empty()) {
        return;
    }
    if (!scheduler_->RunNow(name)) {
        AfxMessageBox(scheduler_->HasJob(name)
                          ? "The job \"" + name + "\" is already waiting to run."
                          : "The job \"" + name + "\" cannot run here: see its last outcome.");
    }
}

void CJobsDialog::OnEnable() {
    const std::string name = SelectedJob();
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
