#pragma once

#include <string>
#include <vector>

#include "workflow/notify_options.h"
#include "workflow/publish_options.h"
#include "workflow/rewrite_rule.h"

/// The settings of one run of the update job, gathered from the main window when the run starts.
/// Passed by value: the job works on its own copy.
struct JobSettings {
    /// Full path of the source HTML file (edit 1001).
    std::string sourcePath;
    /// Directory that receives the written file, used as typed (edit 1003).
    std::string targetDirectory;
    /// 1: the text passes through the replacement stage (check box 1006).
    int replaceEnabled = 0;
    /// The regular expression (edit 1007).
    std::string pattern;
    /// The replacement text with `$` placeholders (edit 1008).
    std::string replacement;
    /// "Once" replaces the first match only; any other text every match (radio 1009 / 1010).
    std::string replacementMode;
    /// Rule 1's engine flags as letters of "imsx" (FLAGS) and whether it must match (MUSTMATCH).
    std::string ruleFlags;
    bool mustMatch = false;
    /// The rules after rule 1, in the order they run (SREPLACE2, TREPLACE2, ...).
    std::vector<RewriteRule> moreRules;
    std::string ftpUser;
    /// Read from the window for this run only; never stored.
    std::string ftpPassword;
    /// Host name or address, optionally followed by ":port" (edit 1030).
    std::string ftpServer;
    /// Remote directory that receives the file (edit 1013).
    std::string ftpDirectory;
    /// How the page is published (ONLYCHANGED, WATCH, PUBLICURL, KEEP).
    PublishOptions publish;
    /// Whom its runs are told to (NOTIFY, PINGURL and the mail keys), as the file holds them;
    /// notify.ini fills in the keys it lacks when a run reports.
    NotifyOptions notify;
    /// The job's name; empty for the main window's own settings and `--run-once --settings`.
    std::string job;
    /// The settings file the settings came from (absolute); for the window, the file "Save
    /// Setting" writes. Names the unnamed job's published state and history.
    std::string settingsPath;
};
