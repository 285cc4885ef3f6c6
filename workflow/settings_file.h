#pragma once

#include <string>

/// The settings file's name and its one section.
inline constexpr const char* kSettingsFileName = "Setting.ini";
inline constexpr const char* kSettingsSection = "Setting";

/// "Read Setting" reads values into a buffer of this many characters: at most 79 arrive.
constexpr std::size_t kSettingValueBufferSize = 80;

/// Setting.ini in the process's current directory, which "Save Setting", "Read Setting" and the
/// start-up check all use.
std::string SettingsFilePath();
