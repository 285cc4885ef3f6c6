// The main function of the application's test programs: a QApplication for the real windows,
// offscreen unless a platform is chosen, then every test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QTemporaryDir>
#include <clocale>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::setlocale(LC_ALL, "C.UTF-8");
    // The program keeps its jobs, pinned keys, jobs lock, run log and upload locks under the
    // user's XDG folders: a test that does not choose its own gets empty ones of this process,
    // never the real user's.
    QTemporaryDir userFolders;
    if (!userFolders.isValid()) {
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", (userFolders.path() + "/config").toLocal8Bit());
    qputenv("XDG_STATE_HOME", (userFolders.path() + "/state").toLocal8Bit());
    // A runtime folder is the user's alone, as the session's own is.
    const QString runtime = userFolders.path() + "/runtime";
    if (::mkdir(runtime.toLocal8Bit().constData(), 0700) != 0) {
        return 1;
    }
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tidewell");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
