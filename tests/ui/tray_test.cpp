// The window with a system tray: the tray icon and its menu, the close box that keeps the
// schedule running in the tray (asked once, remembered in Setting.ini), and the notification of
// a failed scheduled update; and without a tray, the close box that ends the program.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/profile.h"
#include "platform/upload_mutex.h"
#include "resources/resource_ids.h"
#include "support/environment_scope.h"
#include "support/event_loop.h"
#include "support/fixed_clock.h"
#include "support/ftp_test_server.h"
#include "support/message_box_recorder.h"
#include "support/temporary_directory.h"
#include "ui/main_dialog.h"
#include "ui/system_tray.h"
#include "workflow/settings_file.h"

namespace {

/// Makes the desktop seem to have a system tray, or none, while it lives.
class TrayScope {
public:
    explicit TrayScope(bool available)
        : previous_(SetSystemTrayAvailability([available] { return available; })) {}
    ~TrayScope() { SetSystemTrayAvailability(std::move(previous_)); }

private:
    TrayAvailability previous_;
};

/// Records the desktop notifications instead of showing them.
class NotificationRecorder {
public:
    NotificationRecorder()
        : previous_(SetNotificationSink([this](const std::string& title, const std::string& text) {
              notes.push_back({title, text});
          })) {}
    ~NotificationRecorder() { SetNotificationSink(std::move(previous_)); }

    std::vector<std::pair<std::string, std::string>> notes;

private:
    NotificationSink previous_;
};

/// Runs `steps` in turn from the event loops that are running (the window's modal loop, the
/// tray's loop, a question's loop): each step runs once its condition holds. A step that never
/// comes fails the test, and the window is then made to quit, so nothing hangs.
class Script {
public:
    struct Step {
        const char* name;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    explicit Script(CMainDialog& window, std::vector<Step> steps)
        : window_(window), steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(10);
        watchdog_.setSingleShot(true);
        QObject::connect(&watchdog_, &QTimer::timeout, [this] { GiveUp(); });
        watchdog_.start(30000);
    }

    bool finished() const { return next_ == steps_.size(); }

private:
    void Tick() {
        if (finished() || !steps_[next_].ready()) {
            return;
        }
        const Step& step = steps_[next_++];
        step.act();
    }

    void GiveUp() {
        if (finished()) {
            return;
        }
        ADD_FAILURE() << "the step \"" << steps_[next_].name << "\" never came";
        next_ = steps_.size();
        if (QWidget* modal = QApplication::activeModalWidget(); modal != &window_) {
            modal->close();
        }
        window_.TrayQuitItem()->trigger();
    }

    CMainDialog& window_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QTimer timer_;
    QTimer watchdog_;
};

/// Answers the "keep running in the tray?" question with `answer` once it is open; counts it.
void AnswerQuestion(QMessageBox::StandardButton answer, int& asked) {
    QTimer::singleShot(0, [answer, &asked] {
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (question == nullptr || question->objectName() != "keepRunningQuestion") {
            return;
        }
        ++asked;
        question->button(answer)->click();
    });
}

/// Fails the test when a question opens where none may: it is answered No and counted.
void RefuseUnexpectedQuestion(int& asked) {
    AnswerQuestion(QMessageBox::No, asked);
}

/// The main window in a temporary working directory, its schedule started, with a tray or not.
class TrayTest : public testing::Test {
protected:
    TemporaryDirectory work;
    CurrentDirectoryScope inWork{work.path()};
    EnvironmentVariableScope stateHome{"XDG_STATE_HOME", (work / "state").c_str()};
    MessageBoxRecorder boxes;
    NotificationRecorder notifications;
    std::unique_ptr<TrayScope> tray;
    std::unique_ptr<CMainDialog> dialog;

    void Open(bool withTray) {
        tray = std::make_unique<TrayScope>(withTray);
        dialog = std::make_unique<CMainDialog>();
        dialog->InitDialog();
        dialog->SetDlgItemText(IDC_SOURCE_FILE, work / "index.htm");
        dialog->SetDlgItemText(IDC_TARGET_PATH, work.path());
        dialog->SetDlgItemText(IDC_FTP_USER, "user");
        dialog->SetDlgItemText(IDC_FTP_PASSWORD, "secret");
        dialog->SetDlgItemText(IDC_FTP_PATH, "public_html");
        dialog->SetDlgItemText(IDC_FTP_SERVER, ClosedPortAddress());
        WriteFile(work / "index.htm", "<p>page</p>");
    }

    void StartSchedule() { dialog->GetDlgItemAs<QPushButton>(IDC_GO_UPDATE)->click(); }

    std::string KeptAnswer() const {
        return GetPrivateProfileString(kSettingsSection, kKeepInTrayKey, "-", 80,
                                       SettingsFilePath());
    }

    void TearDown() override {
        // Runs started by a test report back before the window goes.
        EXPECT_TRUE(ProcessEventsUntil([] {
            if (!UploadMutex().try_lock()) {
                return false;
            }
            UploadMutex().unlock();
            return true;
        }));
        ProcessEventsFor(std::chrono::milliseconds(20));
        dialog.reset();
    }
};

TEST_F(TrayTest, WithoutATrayTheCloseBoxEndsTheProgramAsBefore) {
    Open(false);
    EXPECT_EQ(dialog->TrayIcon(), nullptr);
    StartSchedule();
    int asked = 0;
    Script script(*dialog, {{"close", [&] { return dialog->isVisible(); },
                             [&] {
                                 RefuseUnexpectedQuestion(asked);
                                 dialog->close();
                             }}});
    dialog->RunUntilQuit();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(KeptAnswer(), "-");
}

TEST_F(TrayTest, TheTrayIconShowsTheStatusLineAndOffersItsMenu) {
    Open(true);
    QSystemTrayIcon* icon = dialog->TrayIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->icon().isNull());
    EXPECT_EQ(icon->toolTip().toStdString(), "Schedule stopped");
    StartSchedule();
    EXPECT_EQ(icon->toolTip().toStdString(), dialog->CurrentStatusLine().OneLine());
    EXPECT_EQ(icon->toolTip().toStdString().rfind("Next update: ", 0), 0u);
    ASSERT_NE(icon->contextMenu(), nullptr);
    QStringList items;
    for (QAction* action : icon->contextMenu()->actions()) {
        if (!action->isSeparator()) {
            items << action->text();
        }
    }
    EXPECT_EQ(items, QStringList({"&Show window", "&Update now", "Run &job now", "&Quit"}));
}

TEST_F(TrayTest, KeepRunningIsAskedOnceAndTheScheduleGoesOnInTheTray) {
    Open(true);
    StartSchedule();
    int asked = 0;
    bool timingInTray = false;
    Script script(
        *dialog,
        {
            {"close and answer Yes", [&] { return dialog->isVisible(); },
             [&] {
                 AnswerQuestion(QMessageBox::Yes, asked);
                 dialog->close();
             }},
            {"in the tray, show the window again",
             [&] { return !dialog->isVisible() && dialog->InTray(); },
             [&] {
                 timingInTray = dialog->IsTimerRunning(CMainDialog::kScheduleTimer);
                 dialog->TrayShowItem()->trigger();
             }},
            {"close again, without a question", [&] { return dialog->isVisible(); },
             [&] {
                 RefuseUnexpectedQuestion(asked);
                 dialog->close();
             }},
            {"quit from the tray", [&] { return !dialog->isVisible() && dialog->InTray(); },
             [&] { dialog->TrayQuitItem()->trigger(); }},
        });
    dialog->RunUntilQuit();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(timingInTray);
    EXPECT_EQ(KeptAnswer(), "1");
    EXPECT_FALSE(dialog->InTray());
    EXPECT_FALSE(dialog->TrayIcon()->isVisible());
}

TEST_F(TrayTest, AnsweringNoEndsTheProgramAndIsRememberedToo) {
    Open(true);
    StartSchedule();
    int asked = 0;
    Script first(*dialog, {{"close and answer No", [&] { return dialog->isVisible(); },
                            [&] {
                                AnswerQuestion(QMessageBox::No, asked);
                                dialog->close();
                            }}});
    dialog->RunUntilQuit();
    EXPECT_TRUE(first.finished());
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(KeptAnswer(), "0");

    // The next time the window closes at once.
    Script second(*dialog, {{"close without a question", [&] { return dialog->isVisible(); },
                             [&] {
                                 RefuseUnexpectedQuestion(asked);
                                 dialog->close();
                             }}});
    dialog->RunUntilQuit();
    EXPECT_TRUE(second.finished());
    EXPECT_EQ(asked, 1);
}

TEST_F(TrayTest, AFailedScheduledUpdateRaisesANotificationWithItsReason) {
    FixedClock clock(LocalMoment(2, 59, 59));
    Open(true);
    StartSchedule();
    clock.Set(LocalMoment(3, 0, 0));
    dialog->SendTimerMessage(CMainDialog::kScheduleTimer);
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog->LastOutcome().has_value(); }));
    ASSERT_EQ(notifications.notes.size(), 1u);
    EXPECT_EQ(notifications.notes[0].first, "Tidewell: the scheduled update failed");
    EXPECT_EQ(notifications.notes[0].second,
              "Last update 03:00:00: Error: " + dialog->LastOutcome()->reason);

    // "Update now" from the tray runs at once; a failure the user asked for raises none.
    dialog->TrayUpdateItem()->trigger();
    EXPECT_EQ(dialog->GetDlgItemText(IDC_GO_UPDATE), "Updating");
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return dialog->LastOutcome()->trigger == UpdateTrigger::Immediate &&
               dialog->IsDlgItemEnabled(IDC_GO_UPDATE);
    }));
    EXPECT_EQ(notifications.notes.size(), 1u);
}

TEST_F(TrayTest, AJobsFailureIsHeardTheTrayRunsItAndClosingWithItScheduledAsks) {
    FtpTestServer server("user", "secret");
    ASSERT_TRUE(server.running());
    std::filesystem::create_directory(server.home() + "/www");
    EnvironmentVariableScope home("HOME", work.path().c_str());
    EnvironmentVariableScope configHome("XDG_CONFIG_HOME", (work / "config").c_str());
    const std::string folder = work / "config/tidewell/jobs";
    std::filesystem::create_directories(folder);
    WriteFile(work / "prices.html", "<p>prices</p>");
    // No password anywhere yet: its runs fail at the login.
    WriteFile(folder + "/prices.ini",
              "[Setting]\r\nSource=" + (work / "prices.html") + "\r\nTarget=" + work.path() +
                  "\r\nFTPUSER=user\r\nFTPS=" + server.address() + "\r\nFTPDIR=www\r\n");
    Open(true);
    dialog->AttachJobs(folder);
    ASSERT_TRUE(dialog->Scheduler()->HasJob("prices"));
    ASSERT_TRUE(dialog->Scheduler()->RunNow("prices", UpdateTrigger::Schedule));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !notifications.notes.empty(); }));
    EXPECT_EQ(notifications.notes[0].first,
              "Tidewell: the scheduled update of the job \"prices\" failed");

    // The tray lists the job; run from there once the password is in ~/.netrc, it works again,
    // and the desktop says so once.
    WriteFile(work / ".netrc", "machine 127.0.0.1 login user password secret\n");
    std::filesystem::permissions(
        work / ".netrc", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace);
    QAction* prices = nullptr;
    for (QAction* item : dialog->TrayJobsMenu()->actions()) {
        if (item->text() == "prices") {
            prices = item;
        }
    }
    ASSERT_NE(prices, nullptr);
    prices->trigger();
    ASSERT_TRUE(ProcessEventsUntil([&] { return notifications.notes.size() == 2; }));
    EXPECT_EQ(notifications.notes[1].first,
              "Tidewell: the update of the job \"prices\" works again");
    EXPECT_EQ(ReadFile(server.home() + "/www/prices.html"), "<p>prices</p>");

    // The window's own schedule never started, but the job's runs: closing asks.
    int asked = 0;
    Script script(*dialog, {{"close", [&] { return dialog->isVisible(); },
                             [&] {
                                 AnswerQuestion(QMessageBox::No, asked);
                                 dialog->close();
                             }}});
    dialog->RunUntilQuit();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(asked, 1);
}

}  // namespace
