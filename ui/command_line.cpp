/*
 * Defines the command-line options once, in one table, and builds both the parser's options and
 * the usage text from it. ParseCommandLine first takes out a rollback's "--version N", which the
 * parser would otherwise take for the program's version flag. It then parses the rest with
 * QCommandLineParser, copies each option into a CommandLine and checks how they combine. Errors go
 * into command.error, and the first one found ends the checks. Commands on jobs and commands on a
 * settings file are checked on separate branches.
 */
#include "ui/command_line.h"

#include <QCommandLineParser>

#include "resources/app_version.h"

// Built once on first use; the order here is also the order of the help text.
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
        {"job", '\0', "NAME",
         "the job NAME of the jobs folder, the file\n"
         "$XDG_CONFIG_HOME/tidewell/jobs/NAME.ini; for\n"
         "--run-once or --set-password"},
        {"all-jobs", '\0', "",
         "with --run-once: every enabled job in turn, one outcome\n"
         "line each"},
        {"dry-run", '\0', "",
         "with --run-once: rewrite the page as a run would, but\n"
         "write and upload nothing; print each rule's count, its\n"
         "findings and a unified diff from the page last\n"
         "published"},
        {"list-jobs", '\0', "", "list the jobs: schedule, next due time, last outcome"},
        {"serve", '\0', "",
         "run the schedules of every enabled job without a window\n"
         "until SIGTERM or SIGINT"},
        {"set-password", '\0', "",
         "keep the line on standard input as the job's password\n"
         "in the desktop keyring (with --job)"},
        {"smtp", '\0', "USER@HOST",
         "with --set-password: the password is for the login USER\n"
         "at the mail server HOST (SMTPUSER, SMTP)"},
        {"history", '\0', "",
         "list the published pages kept of the job (--job) or of\n"
         "the settings file (--settings), newest first"},
        {"rollback", '\0', "",
         "publish a kept page again, as --run-once does: the one\n"
         "before the live page, or the one --version N names"},
        {"json", '\0', "",
         "with --run-once, --rollback, --list-jobs or --history:\n"
         "one JSON object per run, job or kept page on each line\n"
         "of standard output"},
        {"help", 'h', "", "show this help and exit"},
        {"version", 'V', "", "show the version and exit"},
    };
    return options;
}

namespace {

// An empty valueName gives a flag without a value; a short name, when present, comes before the
// long one.
QCommandLineOption ParserOption(const CommandLineOption& option) {
    QStringList names;
    if (option.shortName != '\0') {
        names << QString(QChar(option.shortName));
    }
    names << QString::fromLatin1(option.name);
    return QCommandLineOption(names, QString::fromUtf8(option.description),
                              QString::fromLatin1(option.valueName));
}

/// Takes "--version N" or "--version=N" out of `arguments` when they hold --rollback: there
/// --version names the kept page, not the program's version. Sets `command.error` for a value
/// that is no version number.
QStringList TakeRollbackVersion(QStringList arguments, CommandLine& command) {
    // Only an exact "--rollback" argument triggers this, so without it "--version" keeps its usual
    // meaning.
    if (!arguments.contains(QStringLiteral("--rollback"))) {
        return arguments;
    }
    // Starts at 1, because argument 0 is the program's name.
    for (int index = 1; index < arguments.size(); ++index) {
        QString value;
        int taken = 0;
        if (arguments[index] == QStringLiteral("--version")) {
            taken = 1;
            // A final "--version" with nothing after it leaves the value empty, which then fails
            // as no number.
            if (index + 1 < arguments.size()) {
                value = arguments[index + 1];
                taken = 2;
            }
        } else if (arguments[index].startsWith(QStringLiteral("--version="))) {
            // 10 is the length of "--version=".
            value = arguments[index].mid(10);
            taken = 1;
        } else {
            continue;
        }
        bool number = false;
        const int version = value.toInt(&number);
        // An empty value fails toInt, so front() is never reached on it; the digit test also
        // rejects forms that toInt accepts but that do not start with a digit, such as "+3".
        if (!number || version < 1 || !value.front().isDigit()) {
            command.error =
                "--version after --rollback needs the number of a kept page (see "
                "--history).";
            return arguments;
        }
        command.rollbackVersion = version;
        arguments.erase(arguments.begin() + index, arguments.begin() + index + taken);
        // After the erase, the next argument has moved to `index`, so the index steps back and
        // that argument is checked too.
        --index;
    }
    return arguments;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& givenArguments) {
    CommandLine command;
    const QStringList arguments = TakeRollbackVersion(givenArguments, command);
    if (!command.error.empty()) {
        return command;
    }
    QCommandLineParser parser;
    // A single dash before a word, as in "-settings", is read as the long option rather than as a
    // run of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const CommandLineOption& option : CommandLineOptions()) {
        parser.addOption(ParserOption(option));
    }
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
    command.job = parser.value("job").toStdString();
    command.allJobs = parser.isSet("all-jobs");
    command.dryRun = parser.isSet("dry-run");
    command.listJobs = parser.isSet("list-jobs");
    command.serve = parser.isSet("serve");
    command.setPassword = parser.isSet("set-password");
    command.history = parser.isSet("history");
    command.rollback = parser.isSet("rollback");
    // Checked before the early return for help or version, so this pair is refused even though
    // --version alone would succeed.
    if (command.version && command.history) {
        // "--history --version 3" meant a kept page, never the program's version.
        command.error =
            "--version is for --rollback (the number of a kept page); --history "
            "lists the kept pages.";
        return command;
    }
    command.json = parser.isSet("json");
    command.smtpLogin = parser.value("smtp").toStdString();
    // Help and version skip every later check, so an invalid combination beside them is not
    // reported.
    if (command.help || command.version) {
        return command;
    }
    if (parser.isSet("smtp") && !command.setPassword) {
        command.error = "--smtp is for --set-password.";
        return command;
    }
    // Rejects a login with no "@", or one that starts or ends with it: "@host" and "user@" fail,
    // while "a@b" passes.
    if (parser.isSet("smtp") &&
        (command.smtpLogin.find('@') == std::string::npos || command.smtpLogin.front() == '@' ||
         command.smtpLogin.back() == '@')) {
        command.error = "--smtp needs USER@HOST: the login and the mail server's host.";
        return command;
    }
    if (command.json && !command.runOnce && !command.rollback && !command.listJobs &&
        !command.history) {
        command.error = "--json is for --run-once, --rollback, --list-jobs and --history.";
        return command;
    }
    const bool jobs = parser.isSet("job") || command.allJobs;
    const bool jobCommand = jobs || command.listJobs || command.serve || command.setPassword;
    // Counts the options that each pick what the run does; at most one may be set.
    const int modes = (command.listJobs ? 1 : 0) + (command.serve ? 1 : 0) +
                      (command.setPassword ? 1 : 0) + (command.runOnce ? 1 : 0) +
                      (command.history ? 1 : 0) + (command.rollback ? 1 : 0);
    const bool pages = command.history || command.rollback;
    if (command.dryRun && !command.runOnce) {
        command.error = "--dry-run is for --run-once.";
        return command;
    }
    if (modes > 1) {
        command.error =
            "--run-once, --list-jobs, --serve, --set-password, --history and "
            "--rollback exclude each other.";
        return command;
    }
    // Commands on jobs take none of the settings-file options, and the branch ends here with or
    // without an error.
    if (jobCommand) {
        if (!parser.positionalArguments().isEmpty()) {
            command.error =
                "Unexpected argument '" + parser.positionalArguments().first().toStdString() + "'.";
        } else if (parser.isSet("job") && command.job.empty()) {
            command.error = "--job needs a job name.";
        } else if (parser.isSet("job") && command.allJobs) {
            command.error = "--job and --all-jobs cannot be used together.";
        } else if (command.allJobs && !command.runOnce) {
            command.error = "--all-jobs is for --run-once.";
        } else if (parser.isSet("job") && !command.runOnce && !command.setPassword && !pages) {
            command.error = "--job is for --run-once, --set-password, --history or --rollback.";
        } else if (command.setPassword && command.job.empty() && command.smtpLogin.empty()) {
            command.error = "--set-password needs --job NAME or --smtp USER@HOST.";
        } else if (command.setPassword && !command.job.empty() && !command.smtpLogin.empty()) {
            command.error = "--job and --smtp cannot be used together.";
        } else if (parser.isSet("settings") || command.start || parser.isSet("password-file")) {
            command.error = "The jobs' commands take no --settings, --start or --password-file.";
        }
        return command;
    }
    // From here on there is no job: --run-once, --history and --rollback need a settings file
    // instead.
    if (!parser.positionalArguments().isEmpty()) {
        command.error =
            "Unexpected argument '" + parser.positionalArguments().first().toStdString() + "'.";
    } else if (parser.isSet("settings") && command.settingsFile.empty()) {
        command.error = "--settings needs a file name.";
    } else if (command.runOnce && command.settingsFile.empty()) {
        command.error = "--run-once needs --settings FILE.";
    } else if (pages && command.settingsFile.empty()) {
        command.error = std::string(command.history ? "--history" : "--rollback") +
                        " needs --job NAME or --settings FILE.";
    } else if (command.runOnce && command.start) {
        command.error = "--run-once and --start cannot be used together.";
    } else if (pages && command.start) {
        command.error = "--start is for the window.";
    } else if (!command.passwordFile.empty() && command.history) {
        command.error = "--password-file is for --run-once and --rollback.";
    } else if (command.start && command.settingsFile.empty()) {
        command.error = "--start needs --settings FILE.";
    } else if (!command.passwordFile.empty() && !command.runOnce && !command.rollback) {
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
        "       tidewell --run-once [--dry-run] [--json] --settings FILE\n"
        "                [--password-file PATH]\n"
        "       tidewell --run-once [--dry-run] [--json] (--job NAME | --all-jobs)\n"
        "       tidewell --list-jobs [--json] | --serve\n"
        "       tidewell --set-password (--job NAME | --smtp USER@HOST)\n"
        "       tidewell --history (--job NAME | --settings FILE) [--json]\n"
        "       tidewell --rollback (--job NAME | --settings FILE) [--version N]\n"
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
        // For example, "  --password-file PATH" is 22 characters, and 22 + 2 ≤ 24, so 2 spaces
        // reach the column; a label of 23 or more would put its description on the next line
        // instead.
        label += label.size() + 2 <= kColumn ? std::string(kColumn - label.size(), ' ')
                                             : "\n" + std::string(kColumn, ' ');
        text += label;
        // Each line feed in a description is followed by 24 spaces, so the description's later
        // lines start in the same column as its first.
        for (const char* c = option.description; *c != '\0'; ++c) {
            text += *c;
            if (*c == '\n') {
                text += std::string(kColumn, ' ');
            }
        }
        text += '\n';
    }
    // The exit codes listed here are only text; this code does not set them.
    text +=
        "\n"
        "Exit status: 0 when the update (every job) completed, 1 when it (any job)\n"
        "failed, 2 for a usage or settings-file error.\n";
    return text;
}

std::string VersionText() {
    return std::string("Tidewell ") + AppVersion() + "\n";
}
