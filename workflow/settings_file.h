#pragma once

#include <string>

#include "workflow/job_settings.h"

/// The settings file's name and its one section.
inline constexpr const char* kSettingsFileName = "Setting.ini";
inline constexpr const char* kSettingsSection = "Setting";

/// "Read Setting" reads values into a buffer of this many characters: at most 79 arrive.
constexpr std::size_t kSettingValueBufferSize = 80;

/// Keys beside the fields' own: whether the replacement is on ("1" or "0"), the schedule mode
/// ("Daily" or "Hours") and the replacement mode ("Once" or "ALL"). A file without them reads
/// as before they existed: the controls keep what they show.
inline constexpr const char* kReplaceEnabledKey = "REPLACE";
inline constexpr const char* kScheduleModeKey = "MODE";
inline constexpr const char* kReplacementModeKey = "REPLACETIME";
/// Whether closing the window while the schedule runs keeps Tidewell running in the system
/// tray ("1") or ends it ("0"); asked once, the first time it matters.
inline constexpr const char* kKeepInTrayKey = "KEEPINTRAY";

/// The settings file that "Save Setting", "Read Setting" and the start-up check use: the file
/// given with SetSettingsFile, else Setting.ini in the process's current directory.
std::string SettingsFilePath();

/// Makes `path` the settings file of this process (the command line's --settings); an empty
/// path goes back to Setting.ini in the current directory.
void SetSettingsFile(std::string path);

/// The settings of one run as stored in the INI file at `path`, each value read as "Read
/// Setting" reads it. The password is never stored, so it comes back empty. Raises
/// CFileException when the file is missing or cannot be read.
JobSettings ReadJobSettings(const std::string& path);
