#include "ui/main_app.h"

#include <QApplication>
#include <QPushButton>

#include "resources/resource_ids.h"
#include "transfer/internet_session.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "workflow/job_folder.h"

CMainApp::CMainApp(std::function<bool()> socketStartUp)
    : socketStartUp(socketStartUp ? std::move(socketStartUp) : AfxSocketInit) {}

bool CMainApp::InitInstance() {
    // The program's name: the caption of its message boxes and the agent name of its FTP
    // sessions.
    QApplication::setApplicationName(QStringLiteral("Tidewell"));
    if (!socketStartUp()) {
        AfxMessageBox(IDS_SOCKETS_INIT_FAILED, MessageBoxIcon::Error);
        return false;
    }
    CMainDialog dialog;
    mainWindow = &dialog;
    dialog.InitDialog();
    dialog.AttachJobs(JobsFolder());
    // Pressed as the user would, so that the handlers run behind the dialog's error boundary.
    if (readSettingsAtStart) {
        dialog.GetDlgItemAs<QPushButton>(IDC_READ_SETTING)->click();
    }
    if (startScheduleAtStart) {
        dialog.GetDlgItemAs<QPushButton>(IDC_GO_UPDATE)->click();
    }
    // The window may wait hidden in the tray; closing another window then must not end the
    // program. The program ends when RunUntilQuit returns.
    QApplication::setQuitOnLastWindowClosed(false);
    dialog.RunUntilQuit();
    mainWindow = nullptr;
    return false;
}
