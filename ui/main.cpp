#include <QApplication>

#include "resources/app_icon.h"
#include "ui/main_app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Lets desktops match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tidewell"));
    QApplication::setWindowIcon(LoadAppIcon());
    CMainApp app;
    app.InitInstance();
    return 0;
}
