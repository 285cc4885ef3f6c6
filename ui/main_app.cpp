#include "ui/main_app.h"

#include <QApplication>

#include "resources/resource_ids.h"
#include "transfer/internet_session.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"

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
    dialog.DoModal();
    mainWindow = nullptr;
    return false;
}
