/*
 * Builds the main window only after checking that the FTP server runs and after making the output
 * and upload folders. On tear-down it waits for any run to end before destroying the window.
 */
#include "tests/ui/main_window_fixture.h"

#include <filesystem>

#include "support/event_loop.h"
#include "workflow/settings_file.h"

void MainWindowFixture::SetUp() {
    ASSERT_TRUE(server.running());
    std::filesystem::create_directory(work / "out");
    std::filesystem::create_directory(server.home() + "/www");
    dialog = std::make_unique<CMainDialog>();
    dialog->InitDialog();
}

void MainWindowFixture::TearDown() {
    if (dialog != nullptr) {
        ProcessEventsUntil([this] { return !dialog->Scheduler()->Busy(); });
        dialog.reset();
    }
    SetSettingsFile("");
}
