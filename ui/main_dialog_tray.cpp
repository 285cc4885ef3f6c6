// The main window in the system tray: the tray icon with the status line as its tooltip, its
// menu, and the close box that keeps the schedule running in the tray.
#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <exception>

#include "platform/byte_text.h"
#include "platform/file_exception.h"
#include "platform/printable_text.h"
#include "platform/profile.h"
#include "resources/resource_ids.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "ui/plain_text.h"
#include "ui/system_tray.h"
#include "workflow/job_folder.h"
#include "workflow/settings_file.h"

// Builds the icon and its menu at most once, and not at all without a system tray, so other code
// treats a null trayIcon_ as "no tray"; the menu has the window as parent and goes away with it.
void CMainDialog::SetUpTray() {
    if (trayIcon_ != nullptr || !SystemTrayAvailable()) {
        return;
    }
    trayIcon_ = new QSystemTrayIcon(icon_, this);
    trayIcon_->setObjectName(QStringLiteral("trayIcon"));
    trayMenu_ = new QMenu(this);  // a pop-up window of its own, owned by the window
    trayMenu_->setObjectName(QStringLiteral("trayMenu"));
    trayShowItem_ = trayMenu_->addAction(QStringLiteral("&Show window"));
    trayUpdateItem_ = trayMenu_->addAction(QStringLiteral("&Update now"));
    trayJobsMenu_ = trayMenu_->addMenu(QStringLiteral("Run &job now"));
    trayJobsMenu_->setObjectName(QStringLiteral("trayJobsMenu"));
    FillTrayJobsMenu();
    // The jobs submenu is refilled each time the menu opens, so it lists the job files as they are
    // at that moment.
    connect(trayMenu_, &QMenu::aboutToShow, this, [this] { FillTrayJobsMenu(); });
    trayMenu_->addSeparator();
    trayQuitItem_ = trayMenu_->addAction(QStringLiteral("&Quit"));
    connect(trayShowItem_, &QAction::triggered, this,
            [this] { RunHandler([this] { ShowFromTray(); }); });
    connect(trayUpdateItem_, &QAction::triggered, this,
            [this] { RunHandler([this] { OnUpdateImmediately(); }); });
    connect(trayQuitItem_, &QAction::triggered, this,
            [this] { RunHandler([this] { QuitFromTray(); }); });
    connect(trayIcon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a click or a double click reopens the window; other activations, such as
                // the context click that opens the menu, are ignored here.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    RunHandler([this] { ShowFromTray(); });
                }
            });
    trayIcon_->setContextMenu(trayMenu_);
    ShowStatusInTray();
    trayIcon_->show();
}

void CMainDialog::FillTrayJobsMenu() {
    if (trayJobsMenu_ == nullptr) {
        return;
    }
    // Clearing first keeps repeated fills from stacking duplicate entries.
    trayJobsMenu_->clear();
    const std::vector<JobFile> jobs = jobs_ != nullptr ? jobs_->Jobs() : std::vector<JobFile>();
    for (const JobFile& job : jobs) {
        QAction* item = trayJobsMenu_->addAction(FromBytes(PrintableText(job.name)));
        // A job whose file has an error stays listed but cannot be chosen.
        item->setEnabled(job.error.empty());
        connect(item, &QAction::triggered, this, [this, name = job.name] {
            RunHandler([this, name] {
                // RunNow refused: if the scheduler knows the job, it is already queued; if not,
                // the job belongs to the other runner. HasJob picks which message is shown.
                if (!scheduler_->RunNow(name)) {
                    AfxMessageBox(scheduler_->HasJob(name)
                                      ? "The job \"" + name + "\" is already waiting to run."
                                      : "The job \"" + name + "\" runs in " + JobsRunner() +
                                            ", not in this window.");
                }
            });
        });
    }
    // Also disabled when jobs_ is null, because the list is then empty.
    trayJobsMenu_->setEnabled(!jobs.empty());
}

void CMainDialog::ShowStatusInTray() {
    if (trayIcon_ != nullptr) {
        // PrintableText and PlainTextForDisplay keep a status line holding "<b>" or control bytes
        // from being drawn as markup.
        trayIcon_->setToolTip(
            PlainTextForDisplay(FromBytes(PrintableText(CurrentStatusLine().OneLine()))));
    }
}

// Any one of these four counts: the window's timer, a running update, a pending retry or a started
// job.
bool CMainDialog::ScheduleIsActive() const {
    return IsTimerRunning(kScheduleTimer) || updating_ || PendingRetry().has_value() ||
           AnyJobStarted();
}

bool CMainDialog::KeepRunningInTray() {
    const std::string path = OwnSettingsFile();
    std::string kept;
    try {
        kept = SettingsReader::Load(path).Value(kKeepInTrayKey);
    } catch (const CFileException&) {
        // An unreadable answer is no answer: the question is asked again.
    }
    // Only a stored "1" or "0" is an answer; a missing key, an unreadable file or any other value
    // asks the question again.
    if (kept == "1" || kept == "0") {
        return kept == "1";
    }
    QMessageBox question(QMessageBox::Question, windowTitle(),
                         QStringLiteral("The schedule is running. Keep Tidewell running in the "
                                        "system tray, so that the updates go on?\n\n"
                                        "No ends Tidewell and its schedule (the jobs' schedules "
                                        "and watches too). The answer is kept in the settings "
                                        "file."),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setObjectName(QStringLiteral("keepRunningQuestion"));
    // Yes is the default, so Enter keeps the schedule running.
    question.setDefaultButton(QMessageBox::Yes);
    const bool keep = question.exec() == QMessageBox::Yes;
    try {
        WritePrivateProfileString(kSettingsSection, kKeepInTrayKey, keep ? "1" : "0", path);
    } catch (const CFileException& error) {
        AfxMessageBox("The answer could not be kept in the settings file: " + error.Describe(),
                      MessageBoxIcon::Error);
    } catch (const std::exception& error) {
        AfxMessageBox(
            std::string("The answer could not be kept in the settings file: ") + error.what(),
            MessageBoxIcon::Error);
    }
    // A failed write is reported, but the answer still applies to this close.
    return keep;
}

void CMainDialog::closeEvent(QCloseEvent* event) {
    // QuitFromTray sets quitting_, so Quit never asks; without a tray or an active schedule the
    // window closes normally.
    if (!quitting_ && trayIcon_ != nullptr && ScheduleIsActive()) {
        bool keep = false;
        RunHandler([&] { keep = KeepRunningInTray(); });
        if (keep) {
            event->ignore();
            GoToTray();
            return;
        }
    }
    CDialog::closeEvent(event);
}

void CMainDialog::GoToTray() {
    inTray_ = true;
    // RunUntilQuit sees inTray_ still true once DoModal returns and waits in its tray loop.
    hide();  // ends the modal loop; RunUntilQuit keeps the program going
}

void CMainDialog::ShowFromTray() {
    // Read before inTray_ is cleared: only a window waiting in RunUntilQuit's loop is reopened by
    // ending that loop.
    const bool waiting = inTray_ && trayLoop_ != nullptr;
    inTray_ = false;
    if (waiting) {
        trayLoop_->quit();  // RunUntilQuit opens the window again, modally
        return;
    }
    showNormal();
    raise();
    activateWindow();
}

void CMainDialog::QuitFromTray() {
    // Set before the loop ends so that RunUntilQuit breaks instead of calling DoModal again, and
    // closeEvent skips its question.
    quitting_ = true;
    if (trayLoop_ != nullptr) {
        trayLoop_->quit();
    } else {
        close();
    }
}

// Each DoModal ends when the window is closed or hidden to the tray; after a hide, a nested event
// loop keeps timers and the tray working until ShowFromTray or QuitFromTray ends it. trayLoop_
// points at that loop only while it runs.
int CMainDialog::RunUntilQuit() {
    int result = DoModal();
    while (inTray_ && !quitting_) {
        QEventLoop loop;
        trayLoop_ = &loop;
        loop.exec();
        trayLoop_ = nullptr;
        if (quitting_) {
            break;
        }
        result = DoModal();
    }
    // The icon is hidden once the program is ending, so it does not linger in the tray.
    inTray_ = false;
    if (trayIcon_ != nullptr) {
        trayIcon_->hide();
    }
    return result;
}
