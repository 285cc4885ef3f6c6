#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "platform/upload_mutex.h"
#include "resources/resource_ids.h"
#include "support/environment_scope.h"
#include "support/event_loop.h"
#include "support/message_box_recorder.h"
#include "support/temporary_directory.h"
#include "ui/main_dialog.h"

/// The main window opened in a temporary working directory (which holds its Setting.ini), with
/// a source directory, a target directory and message boxes recorded.
class WorkflowTest : public testing::Test {
protected:
    TemporaryDirectory work;
    CurrentDirectoryScope inWork{work.path()};
    /// The run log goes to the working directory, never to the user's own state folder.
    EnvironmentVariableScope stateHome{"XDG_STATE_HOME", (work / "state").c_str()};
    MessageBoxRecorder boxes;
    std::unique_ptr<CMainDialog> dialog;

    std::string sourceDirectory() const { return work / "source"; }
    std::string targetDirectory() const { return work / "target"; }
    std::string sourcePath() const { return sourceDirectory() + "/index.htm"; }
    std::string targetPath() const { return targetDirectory() + "/index.htm"; }

    void SetUp() override {
        std::filesystem::create_directory(sourceDirectory());
        std::filesystem::create_directory(targetDirectory());
        dialog = std::make_unique<CMainDialog>();
        dialog->InitDialog();
    }

    void TearDown() override {
        EXPECT_TRUE(WaitForWorkersToFinish());
        dialog.reset();
    }

    /// Fills the six required fields.
    void FillRequired(const std::string& server, const std::string& directory,
                      const std::string& user = "user", const std::string& password = "secret") {
        dialog->SetDlgItemText(IDC_SOURCE_FILE, sourcePath());
        dialog->SetDlgItemText(IDC_TARGET_PATH, targetDirectory());
        dialog->SetDlgItemText(IDC_FTP_USER, user);
        dialog->SetDlgItemText(IDC_FTP_PASSWORD, password);
        dialog->SetDlgItemText(IDC_FTP_PATH, directory);
        dialog->SetDlgItemText(IDC_FTP_SERVER, server);
    }

    /// Clicks button `id` as the user would (a disabled button does nothing).
    void Click(int id) { dialog->GetDlgItemAs<QPushButton>(id)->click(); }

    /// Handles events until an upload has reported back: both buttons enabled, no run of the
    /// window's settings waiting or going on.
    bool WaitUntilReported() {
        return ProcessEventsUntil([this] {
            return dialog->IsDlgItemEnabled(IDC_GO_UPDATE) &&
                   dialog->IsDlgItemEnabled(IDC_UPDATE_IMMEDIATELY) && !dialog->IsUpdating();
        });
    }

    /// Handles events until no worker holds the upload mutex.
    static bool WaitForWorkersToFinish() {
        return ProcessEventsUntil([] {
            if (!UploadMutex().try_lock()) {
                return false;
            }
            UploadMutex().unlock();
            return true;
        });
    }

    /// True when button 1014 shows `caption` and is enabled or not as given, and 1031 likewise.
    void ExpectButtons(const std::string& caption, bool goUpdateEnabled, bool immediateEnabled) {
        EXPECT_EQ(dialog->GetDlgItemText(IDC_GO_UPDATE), caption);
        EXPECT_EQ(dialog->IsDlgItemEnabled(IDC_GO_UPDATE), goUpdateEnabled);
        EXPECT_EQ(dialog->IsDlgItemEnabled(IDC_UPDATE_IMMEDIATELY), immediateEnabled);
    }
};
