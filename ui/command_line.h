#pragma once

#include <QStringList>
#include <string>

/// What the program was asked to do on its command line.
struct CommandLine {
    bool help = false;
    bool version = false;
    /// --run-once: one update without any window.
    bool runOnce = false;
    /// --start: the window starts the schedule at once, as "Go Update" does.
    bool start = false;
    /// --settings FILE: the settings file to fill the window from and to save to.
    std::string settingsFile;
    /// --password-file PATH: where --run-once reads the password.
    std::string passwordFile;
    /// Why the command line cannot be used; empty when it can.
    std::string error;
};

/// Reads `arguments` (the program's name first) with GNU conventions: long options, "--name
/// value" or "--name=value", -h and -V as short forms of --help and --version. Anything unknown
/// or a combination that makes no sense sets `error`.
CommandLine ParseCommandLine(const QStringList& arguments);

/// The usage text of --help, ending with a line feed.
std::string UsageText();
