#pragma once

#include <cstddef>
#include <string>

#include "platform/profile.h"
#include "workflow/job_settings.h"

/// The settings file's name and its one section.
inline constexpr const char* kSettingsFileName = "Setting.ini";
inline constexpr const char* kSettingsSection = "Setting";

/// The longest value a settings file may hold, in bytes. A longer value is a settings error: it
/// is never cut, since a cut folder or server name would send a run somewhere else.
inline constexpr std::size_t kMaxSettingValueLength = 32 * 1024;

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

/// The values of the settings section of one settings file, each read whole.
class SettingsReader {
public:
    /// Reads the file at `path` once. A missing file holds no values. Raises CFileException
    /// when the file exists but cannot be read.
    static SettingsReader Load(const std::string& path);

    /// The value of `key`, whole, or `fallback` when the file does not hold the key. Raises
    /// CFileException naming the file and the key when the value is longer than
    /// kMaxSettingValueLength.
    std::string Value(const std::string& key, const std::string& fallback = "") const;
    /// Whether the file holds `key` at all.
    bool Has(const std::string& key) const;
    /// The file the values came from.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    CProfileDocument document_;
};

/// The settings of one run as stored in the INI file at `path`, each value read whole. The
/// password is never stored, so it comes back empty. Raises CFileException when the file is
/// missing or cannot be read, or a value is longer than kMaxSettingValueLength.
JobSettings ReadJobSettings(const std::string& path);

/// The key of the first value a run cannot do without (the fields the window requires: Source,
/// Target, FTPUSER, FTPDIR, FTPS) that `settings` leaves empty; null when every one is there.
const char* MissingRequiredSetting(const JobSettings& settings);
