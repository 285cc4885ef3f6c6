#include <sys/prctl.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/printable_text.h"
#include "resources/app_icon.h"
#include "ui/command_line.h"
#include "ui/main_app.h"
#include "ui/translation.h"
#include "workflow/job_commands.h"
#include "workflow/run_once.h"
#include "workflow/run_report.h"
#include "workflow/settings_file.h"

namespace {

/// Whether the window can be shown: a platform chosen for Qt, or an X11 or Wayland display.
bool HasDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            return true;
        }
    }
    return false;
}

/// `path` made absolute against the directory the program started in, so that the settings file
/// stays the same whatever the process's current directory becomes.
std::string Absolute(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

/// Ends the program at once: the process stops instead of tearing Qt down under a worker thread
/// that may still report.
[[noreturn]] void Exit(int status) {
    // The last runs' notices and pings go out first; a server that hangs costs a bounded wait.
    WaitForReports(std::chrono::seconds(60));
    std::fflush(nullptr);
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const CommandLine command = ParseCommandLine(arguments);
    if (!command.error.empty()) {
        std::cerr << "tidewell: " << PrintableText(command.error)
                  << "\ntidewell: see tidewell --help\n";
        Exit(kExitUsage);
    }
    if (command.help) {
        std::cout << UsageText();
        Exit(0);
    }
    if (command.version) {
        std::cout << VersionText();
        Exit(0);
    }
    const ResultFormat format = command.json ? ResultFormat::Json : ResultFormat::Lines;
    const std::string settingsFile =
        command.settingsFile.empty() ? std::string() : Absolute(command.settingsFile);

    // Every mode holds passwords in memory (typed into the window or on standard input, read
    // from a file, the keyring or ~/.netrc): no core dump may write them to disk, and no other
    // process of the user may read them through ptrace.
    ::prctl(PR_SET_DUMPABLE, 0);
    if (command.runOnce && (!command.job.empty() || command.allJobs)) {
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Tidewell"));
        Exit(command.dryRun ? DryRunJobs(command.job, std::cout, std::cerr, format)
                            : RunJobsOnce(command.job, std::cout, std::cerr, format));
    }
    if (command.history || command.rollback) {
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Tidewell"));
        if (command.history) {
            Exit(command.job.empty()
                     ? ShowHistoryOfSettings(settingsFile, std::cout, std::cerr, format)
                     : ShowJobHistory(command.job, std::cout, std::cerr, format));
        }
        Exit(command.job.empty()
                 ? RollBackOnce(settingsFile, command.passwordFile, command.rollbackVersion,
                                std::cout, std::cerr, format)
                 : RollBackJob(command.job, command.rollbackVersion, std::cout, std::cerr, format));
    }
    if (command.listJobs || command.serve || command.setPassword) {
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Tidewell"));
        if (command.listJobs) {
            Exit(ListJobs(std::cout, std::cerr, format));
        }
        if (command.serve) {
            Exit(ServeJobs(std::cerr));
        }
        Exit(command.smtpLogin.empty()
                 ? SetJobPassword(command.job, std::cin, std::cout, std::cerr)
                 : SetSmtpPassword(command.smtpLogin, std::cin, std::cout, std::cerr));
    }
    if (command.runOnce) {
        // No window and no display: the core application gives the program its name only.
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Tidewell"));
        Exit(command.dryRun
                 ? DryRunSettings(settingsFile, std::cout, std::cerr, format)
                 : RunOnce(settingsFile, command.passwordFile, std::cout, std::cerr, format));
    }
    if (!HasDisplay()) {
        std::cerr << "tidewell: no display to open the window on (DISPLAY and WAYLAND_DISPLAY "
                     "are not set); to update without a window, use "
                     "tidewell --run-once --settings FILE\n";
        Exit(kExitUsage);
    }
    if (command.start && !std::filesystem::is_regular_file(settingsFile)) {
        std::cerr << "tidewell: the settings file \"" << PrintableText(settingsFile)
                  << "\" cannot be read\n";
        Exit(kExitUsage);
    }
    if (!settingsFile.empty()) {
        SetSettingsFile(settingsFile);
    }

    QApplication application(argc, argv);
    // The windows speak the desktop's language where the program has it, English elsewhere.
    InstallTranslation(QLocale::system());
    // Lets desktops match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tidewell"));
    QApplication::setWindowIcon(LoadAppIcon());
    CMainApp app;
    app.SetStartOptions(!settingsFile.empty(), command.start);
    app.InitInstance();
    Exit(0);
}
