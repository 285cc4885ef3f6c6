/*
 * Finds the settings file, reads its one section through a loaded profile document, and turns that
 * section into the JobSettings of a run. The path override is process-wide state guarded by a
 * mutex, so SetSettingsFile on one thread and SettingsFilePath on another each see a whole string.
 * ReadJobSettings first makes sure the file is a regular file, then reads every value through
 * SettingsReader, whose length limit turns an overlong value into a CFileException instead of a
 * cut value.
 */
#include "workflow/settings_file.h"

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/file.h"
#include "platform/file_exception.h"
#include "platform/process_paths.h"
#include "platform/profile.h"
#include "workflow/notify_options.h"
#include "workflow/publish_options.h"
#include "workflow/rewrite_rule.h"

namespace {

std::mutex settingsFileMutex;
std::string settingsFileOverride;

}  // namespace

std::string SettingsFilePath() {
    {
        // The lock covers only the read of the override; the current directory is asked outside
        // it.
        const std::lock_guard<std::mutex> lock(settingsFileMutex);
        if (!settingsFileOverride.empty()) {
            return settingsFileOverride;
        }
    }
    const std::string directory = GetCurrentDirectory();
    if (directory.empty()) {
        throw CFileException(kSettingsFileName, "find", "the current directory is unknown");
    }
    // At the root, joining with "/" would give "//Setting.ini"; this gives "/Setting.ini".
    return directory == "/" ? std::string("/") + kSettingsFileName
                            : directory + "/" + kSettingsFileName;
}

void SetSettingsFile(std::string path) {
    const std::lock_guard<std::mutex> lock(settingsFileMutex);
    settingsFileOverride = std::move(path);
}

SettingsReader SettingsReader::Load(const std::string& path) {
    SettingsReader reader;
    reader.path_ = path;
    reader.document_ = CProfileDocument::Load(path);
    return reader;
}

std::string SettingsReader::Value(const std::string& key, const std::string& fallback) const {
    std::optional<std::string> stored = document_.GetValue(kSettingsSection, key);
    // Only an absent key gives the fallback; a key present with an empty value returns an empty
    // string.
    if (!stored) {
        return fallback;
    }
    if (stored->size() > kMaxSettingValueLength) {
        throw CFileException(path_, "read",
                             "the value of " + key + " is " + std::to_string(stored->size()) +
                                 " bytes long; a settings value may hold at most " +
                                 std::to_string(kMaxSettingValueLength));
    }
    return std::move(*stored);
}

bool SettingsReader::Has(const std::string& key) const {
    return document_.GetValue(kSettingsSection, key).has_value();
}

JobSettings ReadJobSettings(const std::string& path) {
    // The profile functions read a missing file as empty values; a run needs to know.
    CFile file;
    file.Open(path, CFile::modeRead);
    if (!file.IsRegularFile()) {
        throw CFileException(path, "read", "it is not a regular file");
    }
    file.Close();

    const SettingsReader reader = SettingsReader::Load(path);
    const auto read = [&reader](const char* key, const char* fallback = "") {
        return reader.Value(key, fallback);
    };
    JobSettings settings;
    settings.sourcePath = read("Source");
    settings.targetDirectory = read("Target");
    // Any stored text other than exactly "1", an absent key included, turns the replacement off.
    settings.replaceEnabled = read(kReplaceEnabledKey) == "1" ? 1 : 0;
    settings.pattern = read("SREPLACE");
    settings.replacement = read("TREPLACE");
    settings.replacementMode = read(kReplacementModeKey, "Once");
    settings.ftpUser = read("FTPUSER");
    settings.ftpServer = read("FTPS");
    settings.ftpDirectory = read("FTPDIR");
    ReadFurtherRules(reader, settings);
    settings.publish = ReadPublishOptions(reader);
    settings.notify = ReadNotifyOptions(reader);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // settingsPath becomes absolute and normalised, so "/a/./b/../Setting.ini" turns into
    // "/a/Setting.ini"; when making it absolute fails, the path stays as given.
    settings.settingsPath = error ? path : absolute.lexically_normal().string();
    return settings;
}

const char* MissingRequiredSetting(const JobSettings& settings) {
    struct RequiredSetting {
        const std::string JobSettings::*field;
        const char* key;
    };
    static constexpr RequiredSetting kRequiredSettings[] = {
        {&JobSettings::sourcePath, "Source"}, {&JobSettings::targetDirectory, "Target"},
        {&JobSettings::ftpUser, "FTPUSER"},   {&JobSettings::ftpDirectory, "FTPDIR"},
        {&JobSettings::ftpServer, "FTPS"},
    };
    // Keys are checked in table order, so with Target and FTPS both empty the result is "Target".
    for (const RequiredSetting& required : kRequiredSettings) {
        if ((settings.*required.field).empty()) {
            return required.key;
        }
    }
    return nullptr;
}
