#include "ui/command_line.h"

#include <QCommandLineParser>

#include "resources/app_version.h"

const std::vector<CommandLineOption>& CommandLineOptions() {
    static const std::vector<CommandLineOption> options{
        {"settings", '\0', "FILE",
         "fill the window from FILE, which Save Setting and Read\n"
         "Setting then use"},
        {"start", '\0', "", "start the schedule at once, as Go Update does"},
        {"run-once", '\0', "",
         "run one update without a window and exit; one line per\n"
         "step goes to standard error, the outcome to standard\n"
         "output"},
        {"password-file", '\0', "PATH",
         "the FTP password is the first line of PATH, a file only\n"
         "its owner may read; without it ~/.netrc is used"},
        {"help", 'h', "", "show this help and exit"},
        {"version", 'V', "", "show the version and exit"},
    };
    return options;
}

namespace {

QCommandLineOption ParserOption(const CommandLineOption& option) {
    QStringList names;
    if (option.shortName != '\0') {
        names << QString(QChar(option.shortName));
    }
    names << QString::fromLatin1(option.name);
    return QCommandLineOption(names, QString::fromUtf8(option.description),
                              QString::fromLatin1(option.valueName));
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const CommandLineOption& option : CommandLineOptions()) {
        parser.addOption(ParserOption(option));
    }
    CommandLine command;
    if (!parser.parse(arguments)) {
        command.error = parser.errorText().toStdString();
        return command;
    }
    command.help = parser.isSet("help");
    command.version = parser.isSet("version");
    command.runOnce = parser.isSet("run-once");
    command.start = parser.isSet("start");
    command.settingsFile = parser.value("settings").toStdString();
    command.passwordFile = parser.value("password-file").toStdString();
    if (command.help || command.version) {
        return command;
    }
    if (!parser.positionalArguments().isEmpty()) {
        command.error =
            "Unexpected argument '" + parser.positionalArguments().first().toStdString() + "'.";
    } else if (parser.isSet("settings") && command.settingsFile.empty()) {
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
    // The descriptions start in one column; a name too long for it pushes its description
    // onto the next line.
    constexpr std::size_t kColumn = 24;
    std::string text =
        "Usage: tidewell [--settings FILE [--start]]\n"
        "       tidewell --run-once --settings FILE [--password-file PATH]\n"
        "\n"
        "Keeps one published web page up to date: reads a source HTML file, rewrites\n"
        "it with a regular-expression replacement, writes it into a target folder and\n"
        "uploads it.\n"
        "\n";
    for (const CommandLineOption& option : CommandLineOptions()) {
        std::string label = "  ";
        if (option.shortName != '\0') {
            label += std::string("-") + option.shortName + ", ";
        }
        label += std::string("--") + option.name;
        if (option.valueName[0] != '\0') {
            label += std::string(" ") + option.valueName;
        }
        label += label.size() + 2 <= kColumn ? std::string(kColumn - label.size(), ' ')
                                             : "\n" + std::string(kColumn, ' ');
        text += label;
        for (const char* c = option.description; *c != '\0'; ++c) {
            text += *c;
            if (*c == '\n') {
                text += std::string(kColumn, ' ');
            }
        }
        text += '\n';
    }
    text +=
        "\n"
        "Exit status: 0 when the update completed, 1 when it failed, 2 for a usage or\n"
        "settings-file error.\n";
    return text;
}

std::string VersionText() {
    return std::string("Tidewell ") + AppVersion() + "\n";
}
