#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "resources/app_icon.h"
#include "ui/main_app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Lets desktops match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tidewell"));
    QApplication::setWindowIcon(LoadAppIcon());
    CMainApp app;
    app.InitInstance();
    // The program ends with its window, together with any upload still running: the process
    // stops at once instead of tearing Qt down under a worker thread that may still report.
    std::fflush(nullptr);
    std::_Exit(0);
}
