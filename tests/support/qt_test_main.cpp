// The main function of the application's test programs: a QApplication for the real windows,
// offscreen unless a platform is chosen, then every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::setlocale(LC_ALL, "C.UTF-8");
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tidewell");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
