// A job's page in the real main window, offscreen, against a real FTP server: opened from the
// Jobs window, made new or as a copy, every button acts on the job (its file, history, record,
// schedule and password), and the window's own settings wait meanwhile, untouched.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "resources/resource_ids.h"
#include "support/environment_scope.h"
#include "support/event_loop.h"
#include "support/ftp_test_server.h"
#include "support/message_box_recorder.h"
#include "support/run_program.h"
#include "support/temporary_directory.h"
#include "tests/ui/jobs_window_fixture.h"
#include "ui/jobs_dialog.h"
#include "ui/main_dialog.h"
#include "ui/roll_back_dialog.h"
#include "workflow/job_folder.h"
#include "workflow/keyring.h"
#include "workflow/page_history.h"
#include "workflow/run_log.h"
#include "workflow/settings_file.h"

namespace {

class JobPageTest : public JobsWindowFixture {
protected:
    EnvironmentVariableScope home{"HOME", work.path().c_str()};
    EnvironmentVariableScope configHome{"XDG_CONFIG_HOME", (work / "config").c_str()};
    /// The names the prompt answers, in turn; then none.
    std::vector<std::string> names;

    std::string AnswerName(const std::string&) override {
        if (names.empty()) {
            return std::string();
        }
        std::string name = names.front();
        names.erase(names.begin());
        return name;
    }

    /// The password of the FTP account in ~/.netrc, where a job's run finds it without a keyring.
    void PasswordInNetrc() {
        WriteFile(work / ".netrc", "machine 127.0.0.1 login user password secret\n");
        std::filesystem::permissions(
            work / ".netrc",
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
            std::filesystem::perm_options::replace);
    }

    /// A job that no schedule runs by itself.
    void WriteJob(const std::string& name, const std::string& extra = "") {
        JobsWindowFixture::WriteJob(name, "ENABLED=0\r\n" + extra);
    }

    /// The window's own page, filled with settings of its own.
    void FillOwnPage() {
        WriteFile(work / "own.html", "<p>own</p>");
        dialog->SetDlgItemText(IDC_SOURCE_FILE, work / "own.html");
        dialog->SetDlgItemText(IDC_TARGET_PATH, work / "out");
        dialog->SetDlgItemText(IDC_FTP_USER, "user");
        dialog->SetDlgItemText(IDC_FTP_PASSWORD, "typed-for-own-page");
        dialog->SetDlgItemText(IDC_FTP_PATH, "own");
        dialog->SetDlgItemText(IDC_FTP_SERVER, server.address());
    }

    void UpdateImmediately() {
        dialog->GetDlgItemAs<QPushButton>(IDC_UPDATE_IMMEDIATELY)->click();
        ASSERT_TRUE(ProcessEventsUntil([this] {
            return !dialog->Scheduler()->Busy() && dialog->IsDlgItemEnabled(IDC_UPDATE_IMMEDIATELY);
        }));
    }

    std::string Remote(const std::string& name) const {
        return ReadFile(server.home() + "/www/" + name + ".html");
    }

    /// What `tidewell --history --job NAME` prints in this test's folders.
    std::string HistoryOfJob(const std::string& name) const {
        ProgramOptions options;
        options.environment =
            std::vector<std::string>{"HOME=" + work.path(), "XDG_CONFIG_HOME=" + (work / "config"),
                                     "XDG_STATE_HOME=" + (work / "state"), "PATH=/usr/bin:/bin"};
        return RunProgramCapturing({TidewellProgram(), "--history", "--job", name}, options).out;
    }
};

TEST_F(JobPageTest, AnOpenedJobIsUpdatedAndRolledBackAsTheJobItself) {
    PasswordInNetrc();
    WriteJob("prices");
    FillOwnPage();
    CJobsDialog* jobs = OpenJobsWindow();
    ASSERT_TRUE(jobs->SelectJob("prices"));
    jobs->OpenButton()->click();
    EXPECT_EQ(dialog->ShownJob(), "prices");
    EXPECT_NE(dialog->windowTitle().toStdString().find("\"prices\""), std::string::npos);
    EXPECT_EQ(dialog->GetDlgItemText(IDC_SOURCE_FILE), work / "prices.html");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_FTP_PASSWORD), "")
        << "another page's typed password never goes with a job";

    for (const char* page : {"<p>one</p>", "<p>two</p>"}) {
        WriteFile(work / "prices.html", page);
        UpdateImmediately();
        EXPECT_EQ(Remote("prices"), page);
    }
    // The job's own history and record: what the command line and the Jobs window see.
    const std::string history = HistoryOfJob("prices");
    EXPECT_EQ(history.rfind("2  ", 0), 0u) << history;
    EXPECT_NE(history.find("(live)"), std::string::npos) << history;
    ASSERT_TRUE(LastOutcomeOfJob("prices").has_value());
    EXPECT_TRUE(LastOutcomeOfJob("prices")->Completed());
    ASSERT_TRUE(dialog->Scheduler()->State("prices")->lastOutcome.has_value());

    // Roll back from the window: version 1 goes live again, and the job's history says so.
    dialog->RollBackItem()->trigger();
    CRollBackDialog* window = dialog->RollBackWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->VersionList()->count(), 2);
    EXPECT_EQ(window->ChosenVersion(), 1);
    window->RollBackButton()->click();
    ASSERT_TRUE(ProcessEventsUntil([this] { return Remote("prices") == "<p>one</p>"; }));
    ASSERT_TRUE(ProcessEventsUntil([this] { return !dialog->Scheduler()->Busy(); }));
    const std::string after = HistoryOfJob("prices");
    const std::string live = after.substr(0, after.find('\n'));
    EXPECT_NE(live.find("(live)"), std::string::npos) << after;
    const std::vector<HistoryVersion> versions = ReadHistory(dialog->PageSettings());
    ASSERT_FALSE(versions.empty());
    EXPECT_EQ(ReadFile(versions.front().pagePath), "<p>one</p>");

    // The window's own page kept its fields and published nothing meanwhile.
    dialog->OwnSettingsItem()->trigger();
    EXPECT_EQ(dialog->ShownJob(), "");
    EXPECT_EQ(dialog->windowTitle(), "Tidewell");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_SOURCE_FILE), work / "own.html");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_FTP_PASSWORD), "typed-for-own-page");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_FTP_PATH), "own");
    EXPECT_TRUE(ReadHistory(dialog->PageSettings()).empty());
    EXPECT_FALSE(std::filesystem::exists(server.home() + "/own"));

    // "Roll back…" of the Jobs window: the selected job's page and its kept pages.
    ASSERT_TRUE(jobs->SelectJob("prices"));
    jobs->RollBackButton()->click();
    EXPECT_EQ(dialog->ShownJob(), "prices");
    ASSERT_NE(dialog->RollBackWindow(), nullptr);
    EXPECT_EQ(dialog->RollBackWindow()->VersionList()->count(), 3);
    dialog->RollBackWindow()->reject();
}

TEST_F(JobPageTest, SaveReadAndTheScheduleOfAJobPageGoToTheJobsFile) {
    PasswordInNetrc();
    WriteJob("prices", "HOUR=04\r\nMINUTE=30\r\nSECOND=00\r\n");
    FillOwnPage();
    OpenJobsWindow();
    const std::string path = folder() + "/prices.ini";
    ASSERT_TRUE(dialog->OpenJob(path));
    EXPECT_EQ(dialog->GetDlgItemText(IDC_HOUR), "04");

    dialog->SetDlgItemText(IDC_FTP_PATH, "elsewhere");
    dialog->GetDlgItemAs<QPushButton>(IDC_SAVE_SETTING)->click();
    EXPECT_NE(ReadFile(path).find("FTPDIR=elsewhere"), std::string::npos);
    EXPECT_EQ(ReadFile(work / "Setting.ini").find("elsewhere"), std::string::npos);

    dialog->SetDlgItemText(IDC_FTP_PATH, "typed over");
    dialog->GetDlgItemAs<QPushButton>(IDC_READ_SETTING)->click();
    EXPECT_EQ(dialog->GetDlgItemText(IDC_FTP_PATH), "elsewhere");

    // "Go Update" starts the job's own schedule (its file's ENABLED), "Stop schedule" ends it.
    dialog->GetDlgItemAs<QPushButton>(IDC_GO_UPDATE)->click();
    EXPECT_NE(ReadFile(path).find("ENABLED=1"), std::string::npos);
    ASSERT_TRUE(dialog->Scheduler()->State("prices").has_value());
    EXPECT_TRUE(dialog->Scheduler()->State("prices")->started);
    EXPECT_EQ(dialog->GetDlgItemText(IDC_GO_UPDATE), "Timing");
    // A run from the page leaves the started job's button as the page shows it.
    UpdateImmediately();
    EXPECT_EQ(dialog->GetDlgItemText(IDC_GO_UPDATE), "Timing");
    EXPECT_FALSE(dialog->IsDlgItemEnabled(IDC_GO_UPDATE));
    EXPECT_FALSE(dialog->Scheduler()->State(CMainDialog::kWindowJob)->started)
        << "the window's own schedule is not the job's";
    ASSERT_TRUE(dialog->StopScheduleItem()->isEnabled());
    dialog->StopScheduleItem()->trigger();
    EXPECT_NE(ReadFile(path).find("ENABLED=0"), std::string::npos);
    EXPECT_FALSE(dialog->Scheduler()->State("prices")->started);
    EXPECT_EQ(dialog->GetDlgItemText(IDC_GO_UPDATE), "Go Update");
}

TEST_F(JobPageTest, NewFromACopyNeedsOnlyTheChangedFieldsSavedAndStarted) {
    PasswordInNetrc();
    WriteJob("prices", "SREPLACE=old\r\nTREPLACE=new\r\nREPLACE=1\r\n");
    WriteFile(work / "about.html", "<p>about 2025</p>");
    CJobsDialog* jobs = OpenJobsWindow();
    EXPECT_FALSE(jobs->CopyButton()->isEnabled()) << "nothing selected yet";
    EXPECT_FALSE(jobs->RunButton()->isEnabled());
    ASSERT_TRUE(jobs->SelectJob("prices"));  // 1: pick the first page
    EXPECT_TRUE(jobs->CopyButton()->isEnabled());
    names = {"about"};
    jobs->CopyButton()->click();  // 2, 3: New from copy, its name
    EXPECT_EQ(dialog->ShownJob(), "about");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_FTP_SERVER), server.address());
    EXPECT_NE(ReadFile(folder() + "/about.ini").find("ENABLED=0"), std::string::npos)
        << "a copy publishes nothing before it is started";
    dialog->SetDlgItemText(IDC_SOURCE_FILE, work / "about.html");  // 4
    dialog->SetDlgItemText(IDC_REPLACE_PATTERN, "2025");           // 5
    dialog->SetDlgItemText(IDC_REPLACE_TO, "2026");
    dialog->GetDlgItemAs<QPushButton>(IDC_SAVE_SETTING)->click();  // 6
    dialog->GetDlgItemAs<QPushButton>(IDC_GO_UPDATE)->click();     // 7
    const JobFile copy = ReadJobFile(folder() + "/about.ini");
    EXPECT_EQ(copy.error, "");
    EXPECT_TRUE(copy.enabled);
    EXPECT_EQ(copy.settings.sourcePath, work / "about.html");
    EXPECT_EQ(copy.settings.pattern, "2025");
    EXPECT_TRUE(dialog->Scheduler()->State("about")->started);
    EXPECT_EQ(ReadJobFile(folder() + "/prices.ini").settings.sourcePath, work / "prices.html");
    ASSERT_TRUE(jobs->SelectJob("about"));
    jobs->RunButton()->click();
    ASSERT_TRUE(ProcessEventsUntil([this] { return Remote("about") == "<p>about 2026</p>"; }));
}

TEST_F(JobPageTest, NewEmptyJobIsWrittenByItsFirstSave) {
    PasswordInNetrc();
    CJobsDialog* jobs = OpenJobsWindow();
    FillOwnPage();
    names = {"fresh"};
    jobs->NewButton()->click();
    EXPECT_EQ(dialog->ShownJob(), "fresh");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_SOURCE_FILE), "");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_FTP_PASSWORD), "");
    EXPECT_FALSE(std::filesystem::exists(folder() + "/fresh.ini"));
    // Fields are checked before anything is written or asked.
    dialog->GetDlgItemAs<QPushButton>(IDC_GO_UPDATE)->click();
    ASSERT_FALSE(boxes.texts().empty());
    EXPECT_EQ(boxes.texts().back(), "Source File is Empty!");
    EXPECT_FALSE(std::filesystem::exists(folder() + "/fresh.ini"));

    WriteFile(work / "fresh.html", "<p>fresh</p>");
    dialog->SetDlgItemText(IDC_SOURCE_FILE, work / "fresh.html");
    dialog->SetDlgItemText(IDC_TARGET_PATH, work / "out");
    dialog->SetDlgItemText(IDC_FTP_USER, "user");
    dialog->SetDlgItemText(IDC_FTP_PATH, "www");
    dialog->SetDlgItemText(IDC_FTP_SERVER, server.address());
    dialog->GetDlgItemAs<QPushButton>(IDC_SAVE_SETTING)->click();
    const JobFile fresh = ReadJobFile(folder() + "/fresh.ini");
    EXPECT_EQ(fresh.error, "");
    EXPECT_FALSE(fresh.enabled) << "saved, not started";
    ASSERT_TRUE(ProcessEventsUntil([&] { return jobs->SelectJob("fresh"); }));

    // "Save window as job…" checks the fields before it asks for a name.
    dialog->OwnSettingsItem()->trigger();
    dialog->SetDlgItemText(IDC_SOURCE_FILE, "");
    names = {"never-asked"};
    jobs->SaveButton()->click();
    EXPECT_EQ(names.size(), 1u) << "no name was asked for";
    EXPECT_EQ(boxes.texts().back(), "Source File is Empty!");
}

/// The address of a private D-Bus session with an unlocked GNOME Keyring, started once for
/// this process in `folder`; empty when it could not start. The keyring's client library ends
/// the process when its bus goes away, so the bus outlives the test: a watcher ends it once this
/// process has ended.
std::string PrivateKeyringBus(const std::string& folder) {
    static std::string address;
    if (!address.empty()) {
        return address;
    }
    const std::string printed = folder + "/bus";
    const std::string self = std::to_string(::getpid());
    // Sessions of their own: nothing of theirs reaches this test's process group.
    RunProgram({"/usr/bin/setsid", "-w", "/bin/bash", "-c",
                "dbus-daemon --session --fork --print-address=1 --print-pid=1 >'" + printed +
                    "' 2>/dev/null </dev/null; daemon=$(sed -n 2p '" + printed +
                    "'); (while kill -0 " + self +
                    " 2>/dev/null; do sleep 1; done; kill $daemon) >/dev/null 2>&1 </dev/null &"});
    const std::string text = ReadFile(printed);
    const std::size_t line = text.find('\n');
    if (line == std::string::npos) {
        return {};
    }
    address = text.substr(0, line);
    RunProgram({"/usr/bin/setsid", "-w", "/usr/bin/env", "DBUS_SESSION_BUS_ADDRESS=" + address,
                "/bin/bash", "-c",
                "printf 'keyring-pw' | gnome-keyring-daemon --unlock --components=secrets "
                ">/dev/null 2>&1"});
    return address;
}

TEST_F(JobPageTest, AnOpenedJobTakesItsPasswordFromTheKeyring) {
    if (!std::filesystem::exists("/usr/bin/gnome-keyring-daemon") ||
        !std::filesystem::exists("/usr/bin/dbus-daemon")) {
        GTEST_SKIP() << "gnome-keyring and dbus are not installed";
    }
    static TemporaryDirectory keyringHome;  // the keyring's files outlive this test's folder
    EnvironmentVariableScope dataHome{"XDG_DATA_HOME", (keyringHome / "data").c_str()};
    const std::string bus = PrivateKeyringBus(keyringHome.path());
    ASSERT_FALSE(bus.empty());
    EnvironmentVariableScope session{"DBUS_SESSION_BUS_ADDRESS", bus.c_str()};
    WriteJob("prices");  // no ~/.netrc: the keyring alone holds the password
    const JobSettings account = ReadJobFile(folder() + "/prices.ini").settings;
    ASSERT_TRUE(StoreJobPassword("prices", account, "secret").answered);
    FillOwnPage();
    OpenJobsWindow();
    ASSERT_TRUE(dialog->OpenJob(folder() + "/prices.ini"));
    EXPECT_EQ(dialog->GetDlgItemText(IDC_FTP_PASSWORD), "secret");
    UpdateImmediately();
    EXPECT_EQ(Remote("prices"), "<p>prices</p>");

    // A new password typed on the job's page is kept in the keyring after asking.
    dialog->SetDlgItemText(IDC_FTP_PASSWORD, "changed");
    dialog->GetDlgItemAs<QPushButton>(IDC_SAVE_SETTING)->click();
    ASSERT_FALSE(questions.empty());
    EXPECT_NE(questions.back().find("keyring"), std::string::npos);
    EXPECT_EQ(ReadJobPassword("prices").password, "changed");
    EXPECT_EQ(ReadFile(folder() + "/prices.ini").find("changed"), std::string::npos);
    // The window's own page got its own typed password back, never the job's.
    dialog->ShowOwnSettings();
    EXPECT_EQ(dialog->GetDlgItemText(IDC_FTP_PASSWORD), "typed-for-own-page");
    DeleteJobPassword("prices", account);  // later tests of this process find the keyring empty
}

TEST_F(JobPageTest, ReadSettingWithoutAFileKeepsEveryTypedValue) {
    FillOwnPage();
    dialog->SetDlgItemText(IDC_HOUR, "07");
    std::filesystem::remove(work / "Setting.ini");
    dialog->GetDlgItemAs<QPushButton>(IDC_READ_SETTING)->click();
    EXPECT_EQ(dialog->GetDlgItemText(IDC_SOURCE_FILE), work / "own.html");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_HOUR), "07");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_FTP_PATH), "own");
    ASSERT_FALSE(boxes.texts().empty());
    EXPECT_NE(boxes.texts().back().find(work / "Setting.ini"), std::string::npos)
        << boxes.texts().back();
}

}  // namespace
