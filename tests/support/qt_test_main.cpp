// The main function of the application's test programs: a QApplication for the real windows,
// offscreen unless a platform is chosen, then every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <clocale>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::setlocale(LC_ALL, "C.UTF-8");
    // The program keeps its jobs, pinned keys, jobs lock and run log under the user's XDG
    // folders: a test that does not choose its own gets empty ones of this process, never the
    // real user's.
    QTemporaryDir userFolders;
    if (!userFolders.isValid()) {
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", (userFolders.path() + "/config").toLocal8Bit());
    qputenv("XDG_STATE_HOME", (userFolders.path() + "/state").toLocal8Bit());
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tidewell");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
