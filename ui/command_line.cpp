#include "ui/command_line.h"

#include <QCommandLineParser>

namespace {

const QCommandLineOption kHelp({"h", "help"}, "Show this help and exit.");
const QCommandLineOption kVersion({"V", "version"}, "Show the version and exit.");
const QCommandLineOption kSettings("settings", "Use FILE as the settings file.", "FILE");
const QCommandLineOption kStart("start", "Start the schedule at once (with --settings).");
const QCommandLineOption kRunOnce("run-once", "Run one update without a window (with --settings).");
const QCommandLineOption kPasswordFile(
    "password-file", "Read the FTP password from the first line of PATH (with --run-once).",
    "PATH");

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({kHelp, kVersion, kSettings, kStart, kRunOnce, kPasswordFile});
    CommandLine command;
    if (!parser.parse(arguments)) {
        command.error = parser.errorText().toStdString();
        return command;
    }
    command.help = parser.isSet(kHelp);
    command.version = parser.isSet(kVersion);
    command.runOnce = parser.isSet(kRunOnce);
    command.start = parser.isSet(kStart);
    command.settingsFile = parser.value(kSettings).toStdString();
    command.passwordFile = parser.value(kPasswordFile).toStdString();
    if (command.help || command.version) {
        return command;
    }
    if (!parser.positionalArguments().isEmpty()) {
        command.error =
            "Unexpected argument '" + parser.positionalArguments().first().toStdString() + "'.";
    } else if (parser.isSet(kSettings) && command.settingsFile.empty()) {
        command.error = "--settings needs a file name.";
    } else if (command.runOnce && command.settingsFile.empty()) {
        command.error = "--run-once needs --settings FILE.";
    } else if (command.runOnce && command.start) {
        command.error = "--run-once and --start cannot be used together.";
    } else if (command.start && command.settingsFile.empty()) {
        command.error = "--start needs --settings FILE.";
    } else if (!command.passwordFile.empty() && !command.runOnce) {
        command.error = "--password-file is for --run-once; the window asks for the password.";
    }
    return command;
}

std::string UsageText() {
    return "Usage: tidewell [--settings FILE [--start]]\n"
           "       tidewell --run-once --settings FILE [--password-file PATH]\n"
           "\n"
           "Keeps one published web page up to date: reads a source HTML file, rewrites it with\n"
           "a regular-expression replacement, writes it into a target folder and uploads it.\n"
           "\n"
           "  --settings FILE       fill the window from FILE; Save Setting and Read Setting use "
           "it\n"
           "  --start               start the schedule at once, as if Go Update were pressed\n"
           "  --run-once            run one update without a window and exit; one line per step\n"
           "                        goes to standard error, the outcome to standard output\n"
           "  --password-file PATH  the FTP password is the first line of PATH, a file only its\n"
           "                        owner may read; without it ~/.netrc is used\n"
           "  -h, --help            show this help and exit\n"
           "  -V, --version         show the version and exit\n"
           "\n"
           "Exit status: 0 when the update completed, 1 when it failed, 2 for a usage or\n"
           "settings-file error.\n";
}
