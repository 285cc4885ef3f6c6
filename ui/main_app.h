#pragma once

#include <functional>

class CMainDialog;

/// The application object: starts the network layer and runs the main window modally. The main
/// window's modal loop is the program's only loop; when it ends, the program ends.
class CMainApp {
public:
    /// `socketStartUp` starts the network layer and reports success; the program's own start-up
    /// by default.
    explicit CMainApp(std::function<bool()> socketStartUp = nullptr);

    /// Starts the network layer (on failure shows string 103 and returns), then creates the
    /// main window and runs it until it is closed. Returns false in every case, so that no
    /// further loop runs after the window.
    bool InitInstance();

    /// How the window starts: filled from the settings file (the command line's --settings)
    /// and with the schedule already started (--start), as if "Read Setting" and then "Go
    /// Update" were pressed.
    void SetStartOptions(bool readSettings, bool startSchedule) {
        readSettingsAtStart = readSettings;
        startScheduleAtStart = startSchedule;
    }

    /// The main window while it runs, otherwise null.
    CMainDialog* MainWindow() const { return mainWindow; }

private:
    std::function<bool()> socketStartUp;
    bool readSettingsAtStart = false;
    bool startScheduleAtStart = false;
    CMainDialog* mainWindow = nullptr;
};
