#pragma once

#include <QStringList>
#include <string>
#include <vector>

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
    /// --job NAME: the job of the jobs folder that --run-once runs or --set-password is for.
    std::string job;
    /// --all-jobs: --run-once runs every enabled job.
    bool allJobs = false;
    /// --dry-run beside --run-once: rewrites the pages, writes and uploads nothing, and prints
    /// what each rule did and the diff of each page.
    bool dryRun = false;
    /// --list-jobs: prints the jobs with their schedules and last outcomes.
    bool listJobs = false;
    /// --serve: runs the schedules of the jobs without a window until SIGTERM or SIGINT.
    bool serve = false;
    /// --set-password: keeps the line on standard input as the job's password in the keyring.
    bool setPassword = false;
    /// --history: lists the pages kept of the job (--job) or the settings file (--settings).
    bool history = false;
    /// --rollback: publishes a kept page of the job or the settings file again.
    bool rollback = false;
    /// --version N after --rollback: the kept page to publish; 0 for the one before the live
    /// page.
    int rollbackVersion = 0;
    /// --smtp USER@HOST: --set-password keeps the mail server login's password instead.
    std::string smtpLogin;
    /// --json: --run-once, --rollback, --list-jobs and --history print one JSON object per
    /// line instead of their lines.
    bool json = false;
    /// Why the command line cannot be used; empty when it can.
    std::string error;
};

/// One option of the command line. The parser, the --help text, the manual page and the shell
/// completion all name the same options; the tests hold the page and the completion to this list.
struct CommandLineOption {
    /// The long name without its dashes ("settings").
    const char* name;
    /// The one-letter short form, or '\0' when there is none.
    char shortName;
    /// The placeholder of the option's value in the help ("FILE"), or "" for an option that takes
    /// no value.
    const char* valueName;
    /// The description in --help; each '\n' continues it on a new line.
    const char* description;
};

/// Every option ParseCommandLine knows, in the order --help lists them.
const std::vector<CommandLineOption>& CommandLineOptions();

/// Reads `arguments` (the program's name first) with GNU conventions: long options, "--name
/// value" or "--name=value", -h and -V as short forms of --help and --version. Anything unknown
/// or a combination that makes no sense sets `error`.
CommandLine ParseCommandLine(const QStringList& arguments);

/// The usage text of --help, ending with a line feed.
std::string UsageText();

/// The text of --version: "Tidewell" and the program's version, ending with a line feed.
std::string VersionText();
