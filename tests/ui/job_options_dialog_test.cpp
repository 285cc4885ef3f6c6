// "Job options…" on the real main window and the Jobs window, offscreen: the publish options
// shown, edited, refused when the public address cannot be used, and stored in the settings
// file by "Save Setting" or in the job's file.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "support/message_box_recorder.h"
#include "support/temporary_directory.h"
#include "ui/job_options_dialog.h"
#include "ui/jobs_dialog.h"
#include "ui/main_dialog.h"
#include "workflow/job_folder.h"
#include "workflow/settings_file.h"

namespace {

/// Lets `user` act on the options dialog once its modal loop runs; a dialog left open (a failed
/// assertion) is closed, so a failing test never hangs.
void WhenOptionsOpen(const std::function<void(CJobOptionsDialog&)>& user) {
    // Fires after trigger() has opened the options dialog, which is then the active modal widget;
    // any other modal widget makes the cast yield null.
    QTimer::singleShot(0, [user] {
        // A QPointer turns null if the dialog is deleted while `user` runs, so the visibility
        // check below never reads a freed object.
        QPointer<CJobOptionsDialog> options =
            qobject_cast<CJobOptionsDialog*>(QApplication::activeModalWidget());
        if (options == nullptr) {
            ADD_FAILURE() << "no options dialog opened";
            return;
        }
        user(*options);
        // A dialog still visible would block its modal loop; rejecting it lets the call that
        // opened the dialog return, so the test ends with a failure instead of hanging.
        if (options != nullptr && options->isVisible()) {
            ADD_FAILURE() << "the options dialog was left open";
            options->reject();
        }
    });
}

/// What a dialog showed when it opened.
struct Shown {
    bool onlyChanged = false;
    bool watch = false;
    std::string publicUrl;
    // Starts at -1, so a dialog that was never read cannot pass for a real count.
    int keep = -1;
};

Shown ShownBy(const CJobOptionsDialog& options) {
    return {options.OnlyChangedBox()->isChecked(), options.WatchBox()->isChecked(),
            options.PublicUrlEdit()->text().toStdString(), options.KeepBox()->value()};
}

class JobOptionsDialogTest : public testing::Test {
protected:
    TemporaryDirectory work;
    // Declared after `work`, so the folder exists before it becomes the current directory and the
    // old directory is restored before the folder goes away.
    CurrentDirectoryScope inWork{work.path()};
    // Records message boxes so the tests can read their texts and icons.
    MessageBoxRecorder boxes;
    CMainDialog dialog;

    void SetUp() override {
        dialog.InitDialog();
        // Points the settings file at the test folder; TearDown sets an empty path so no later
        // test uses this one.
        SetSettingsFile(work / "Setting.ini");
    }
    void TearDown() override { SetSettingsFile(""); }
};

TEST_F(JobOptionsDialogTest, TheWindowsOptionsAreShownEditedAndStoredBySaveSetting) {
    // Sets four options the dialog shows and four it does not (INCLUDE, EXCLUDE, DELETE,
    // CONNECTIONS), so the test can check that the unshown ones come through an edit unchanged.
    WriteFile(work / "Setting.ini",
              "[Setting]\nSource=/web/news.html\nONLYCHANGED=1\nWATCH=0\n"
              "PUBLICURL=https://www.example.org/news.html\nKEEP=5\n"
              "INCLUDE=*.html *.php\nEXCLUDE=drafts\nDELETE=1\nCONNECTIONS=7\n");
    dialog.OnReadSetting();
    ASSERT_NE(dialog.JobOptionsItem(), nullptr);

    Shown shown;
    bool openAfterBadAddress = false;
    std::string typedAfterBadAddress;
    WhenOptionsOpen([&](CJobOptionsDialog& options) {
        shown = ShownBy(options);
        options.WatchBox()->setChecked(true);
        options.PublicUrlEdit()->setText(QStringLiteral("ftp://www.example.org/news.html"));
        options.OkButton()->click();
        openAfterBadAddress = options.isVisible();
        typedAfterBadAddress = options.PublicUrlEdit()->text().toStdString();
        // Leading and trailing spaces must be trimmed, since the options are expected to hold the
        // address without them.
        options.PublicUrlEdit()->setText(QStringLiteral(" https://www.example.org/live.html "));
        options.KeepBox()->setValue(3);
        options.OkButton()->click();
    });
    // Returns once the second OK accepts the dialog and the timer callback has finished.
    dialog.JobOptionsItem()->trigger();

    EXPECT_TRUE(shown.onlyChanged);
    EXPECT_FALSE(shown.watch);
    EXPECT_EQ(shown.publicUrl, "https://www.example.org/news.html");
    EXPECT_EQ(shown.keep, 5);
    // The bad address was refused with a message, and nothing typed was lost.
    EXPECT_TRUE(openAfterBadAddress);
    EXPECT_EQ(typedAfterBadAddress, "ftp://www.example.org/news.html");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].icon, MessageBoxIcon::Error);
    EXPECT_NE(boxes.texts()[0].find("\"ftp://www.example.org/news.html\" cannot be used: a public "
                                    "address starts with http:// or https://"),
              std::string::npos)
        << boxes.texts()[0];

    // The accepted values live in the window's options in memory; the settings file still reads
    // WATCH=0 until Save Setting.
    const PublishOptions& options = dialog.WindowPublishOptions();
    EXPECT_TRUE(options.onlyChanged);
    EXPECT_TRUE(options.watch);
    EXPECT_EQ(options.publicUrl, "https://www.example.org/live.html");
    EXPECT_EQ(options.keep, 3);
    // What the dialog does not show stays as the file had it.
    EXPECT_EQ(options.include, "*.html *.php");
    EXPECT_EQ(options.exclude, "drafts");
    EXPECT_TRUE(options.deleteRemoved);
    EXPECT_EQ(options.connections, 7);
    EXPECT_NE(ReadFile(work / "Setting.ini").find("WATCH=0"), std::string::npos)
        << "the file changes only with Save Setting";

    // Cancel keeps the options as they were.
    WhenOptionsOpen([](CJobOptionsDialog& dialogShown) {
        dialogShown.OnlyChangedBox()->setChecked(false);
        dialogShown.CancelButton()->click();
    });
    dialog.JobOptionsItem()->trigger();
    EXPECT_TRUE(dialog.WindowPublishOptions().onlyChanged);

    boxes.clear();
    // Save Setting writes the shown and the unshown options, and Source keeps the value that was
    // read.
    dialog.OnSaveSetting();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Save Setting Success!"});
    const SettingsReader stored = SettingsReader::Load(work / "Setting.ini");
    EXPECT_EQ(stored.Value(kOnlyChangedKey), "1");
    EXPECT_EQ(stored.Value(kWatchKey), "1");
    EXPECT_EQ(stored.Value(kPublicUrlKey), "https://www.example.org/live.html");
    EXPECT_EQ(stored.Value(kKeepKey), "3");
    EXPECT_EQ(stored.Value(kIncludeKey), "*.html *.php");
    EXPECT_EQ(stored.Value(kExcludeKey), "drafts");
    EXPECT_EQ(stored.Value(kDeleteKey), "1");
    EXPECT_EQ(stored.Value("Source"), "/web/news.html");
}

TEST_F(JobOptionsDialogTest, ASettingsFileWithABadOptionIsRefusedAndTheWindowKeepsItsOwn) {
    WriteFile(work / "Setting.ini", "[Setting]\nSource=/web/news.html\nWATCH=1\nKEEP=7\n");
    dialog.OnReadSetting();
    // WATCH=yes is not a valid value, so the whole read is refused: watch, keep and even the
    // Source field keep what the first read gave them.
    WriteFile(work / "Setting.ini", "[Setting]\nSource=/web/other.html\nWATCH=yes\n");
    boxes.clear();
    dialog.OnReadSetting();
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("WATCH"), std::string::npos) << boxes.texts()[0];
    EXPECT_TRUE(dialog.WindowPublishOptions().watch);
    EXPECT_EQ(dialog.WindowPublishOptions().keep, 7);
    EXPECT_EQ(dialog.sourceFileEdit->text().toStdString(), "/web/news.html");
}

TEST_F(JobOptionsDialogTest, TheJobsWindowEditsTheOptionsOfTheSelectedJobInItsFile) {
    const std::string folder = work / "jobs";
    std::filesystem::create_directories(folder);
    // The job file has no WATCH or KEEP, so no watch runs yet and the dialog must show 10 for
    // KEEP.
    WriteFile(folder + "/news.ini", "[Setting]\nSource=" + (work / "news.html") +
                                        "\nTarget=/out\nFTPUSER=web\nFTPS=127.0.0.1:9\n"
                                        "FTPDIR=www\nONLYCHANGED=1\n");
    dialog.AttachJobs(folder);
    dialog.OnJobs();
    CJobsDialog* window = dialog.JobsWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->SelectJob("news"));
    EXPECT_EQ(dialog.Scheduler()->WatchedSource("news"), "");

    Shown shown;
    WhenOptionsOpen([&](CJobOptionsDialog& options) {
        shown = ShownBy(options);
        options.WatchBox()->setChecked(true);
        options.OkButton()->click();
    });
    // OK writes the job's own file, not Setting.ini, and the running jobs put a watch on the job's
    // source straight away.
    window->OptionsButton()->click();

    EXPECT_TRUE(shown.onlyChanged);
    EXPECT_FALSE(shown.watch);
    // KEEP is missing from the job file, and 10 is the value the dialog must show for it.
    EXPECT_EQ(shown.keep, 10);
    const JobFile job = ReadJobFile(folder + "/news.ini");
    EXPECT_EQ(job.error, "");
    EXPECT_TRUE(job.settings.publish.watch);
    EXPECT_TRUE(job.settings.publish.onlyChanged);
    EXPECT_EQ(job.settings.sourcePath, work / "news.html");
    // The window runs the jobs: the watch is on the job's source at once.
    EXPECT_EQ(dialog.Scheduler()->WatchedSource("news"), work / "news.html");
}

}  // namespace
