#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/environment_scope.h"
#include "support/ftp_test_server.h"
#include "support/message_box_recorder.h"
#include "support/temporary_directory.h"
#include "ui/main_dialog.h"

/// The real main window, offscreen, made in SetUp with a temporary working folder as the
/// current one and its run log below work/state; a real FTP server (account "user", password
/// "secret") with a folder "www", and work/out for the copies. Message boxes are recorded.
class MainWindowFixture : public testing::Test {
protected:
    void SetUp() override;
    /// Waits for the window's run to end before the window goes.
    void TearDown() override;

    TemporaryDirectory work;
    CurrentDirectoryScope inWork{work.path()};
    EnvironmentVariableScope stateHome{"XDG_STATE_HOME", (work / "state").c_str()};
    MessageBoxRecorder boxes;
    FtpTestServer server{"user", "secret"};
    std::unique_ptr<CMainDialog> dialog;
};
