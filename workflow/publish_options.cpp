/*
 * Reads, checks and writes a job's publishing options, and names the place its published state is
 * kept. ReadPublishOptions reads each key through ReadSwitch, ReadNumber or PublicUrlProblem,
 * takes the value of PublishOptions{} for a missing key, and raises CFileException naming the file
 * and the key at the first unusable value. StorePublishOptions writes the same keys back into the
 * settings section, so that a stored file reads back to the same options.
 */
#include "workflow/publish_options.h"

#include <algorithm>
#include <cctype>

#include "platform/file_exception.h"
#include "platform/profile.h"
#include "transfer/sha256_text.h"
#include "workflow/job_settings.h"
#include "workflow/settings_file.h"

namespace {

/// "1" or "0" of `key`, or `fallback` when the file lacks the key.
bool ReadSwitch(const SettingsReader& reader, const char* key, bool fallback) {
    // The fallback is turned into text so that a missing key passes the same check as a present
    // one; anything but exactly "1" or "0", such as "true", " 1" or "", raises.
    const std::string value = reader.Value(key, fallback ? "1" : "0");
    if (value != "0" && value != "1") {
        throw CFileException(
            reader.Path(), "read",
            std::string("the value of ") + key + " is \"" + value + "\"; it must be 1 or 0");
    }
    return value == "1";
}

/// The whole number of `key` from `lowest` to `highest`, or `fallback` when the file lacks the
/// key.
int ReadNumber(const SettingsReader& reader, const char* key, int lowest, int highest,
               int fallback) {
    const std::string value = reader.Value(key, std::to_string(fallback));
    // At most four digits, so stoi never meets a sign, a space or a number too large for int:
    // "0010" reads as 10, while "-1" and "+5" are refused here before the range is looked at.
    const bool digits =
        !value.empty() && value.size() <= 4 && std::all_of(value.begin(), value.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        });
    // stoi runs only once digits holds, since || stops at the first true; KEEP=1001 against
    // kMaxKeep 1000 fails on the upper bound.
    if (!digits || std::stoi(value) < lowest || std::stoi(value) > highest) {
        throw CFileException(reader.Path(), "read",
                             std::string("the value of ") + key + " is \"" + value +
                                 "\"; it must be a number from " + std::to_string(lowest) + " to " +
                                 std::to_string(highest));
    }
    return std::stoi(value);
}

}  // namespace

// onlyChanged is the only field that differs from PublishOptions{}, so a new job starts with it on
// while a file that lacks ONLYCHANGED still reads it as off.
PublishOptions NewJobPublishOptions() {
    PublishOptions options;
    options.onlyChanged = true;
    return options;
}

std::string PublicUrlProblem(const std::string& url) {
    if (url.empty()) {
        return {};
    }
    // Spaces and control characters are looked for in the whole address before the scheme is
    // checked.
    if (std::any_of(url.begin(), url.end(), [](char c) {
            return std::iscntrl(static_cast<unsigned char>(c)) || c == ' ';
        })) {
        return "a public address may hold no spaces or control characters";
    }
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t schemeEnd = lower.rfind("://", 5);
    const std::string scheme = schemeEnd == std::string::npos ? "" : lower.substr(0, schemeEnd);
    if (scheme != "http" && scheme != "https") {
        return "a public address starts with http:// or https://";
    }
    const std::size_t hostStart = schemeEnd + 3;
    if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == '?' ||
        url[hostStart] == '#') {
        return "a public address names a host after " + scheme + "://";
    }
    return {};
}

PublishOptions ReadPublishOptions(const SettingsReader& reader) {
    const PublishOptions defaults;
    PublishOptions options;
    options.onlyChanged = ReadSwitch(reader, kOnlyChangedKey, defaults.onlyChanged);
    options.watch = ReadSwitch(reader, kWatchKey, defaults.watch);
    options.publicUrl = reader.Value(kPublicUrlKey);
    // An empty address passes, which means no check after the upload.
    if (const std::string problem = PublicUrlProblem(options.publicUrl); !problem.empty()) {
        throw CFileException(
            reader.Path(), "read",
            std::string("the value of ") + kPublicUrlKey + " cannot be used: " + problem);
    }
    options.keep = ReadNumber(reader, kKeepKey, 0, kMaxKeep, defaults.keep);
    options.include = reader.Value(kIncludeKey);
    options.exclude = reader.Value(kExcludeKey);
    options.deleteRemoved = ReadSwitch(reader, kDeleteKey, defaults.deleteRemoved);
    // CONNECTIONS starts at 1, unlike KEEP, where 0 is allowed.
    options.connections =
        ReadNumber(reader, kConnectionsKey, 1, kMaxSiteConnections, defaults.connections);
    return options;
}

// ONLYCHANGED, WATCH, PUBLICURL and KEEP are written every time, PUBLICURL even when empty.
void StorePublishOptions(CProfileDocument& document, const PublishOptions& options) {
    document.SetValue(kSettingsSection, kOnlyChangedKey, options.onlyChanged ? "1" : "0");
    document.SetValue(kSettingsSection, kWatchKey, options.watch ? "1" : "0");
    document.SetValue(kSettingsSection, kPublicUrlKey, options.publicUrl);
    document.SetValue(kSettingsSection, kKeepKey, std::to_string(options.keep));
    // An empty pattern list writes nothing, so files of single-page jobs gain no INCLUDE or
    // EXCLUDE key.
    if (!options.include.empty()) {
        document.SetValue(kSettingsSection, kIncludeKey, options.include);
    }
    if (!options.exclude.empty()) {
        document.SetValue(kSettingsSection, kExcludeKey, options.exclude);
    }
    // Switched off, the key goes: a file never says DELETE=1 for a job that no longer does.
    if (options.deleteRemoved) {
        document.SetValue(kSettingsSection, kDeleteKey, "1");
    } else {
        document.RemoveValue(kSettingsSection, kDeleteKey);
    }
    // At the default the key is removed, and reading it back gives defaults.connections again: 4
    // removes the key, 8 writes "8".
    if (options.connections != kDefaultSiteConnections) {
        document.SetValue(kSettingsSection, kConnectionsKey, std::to_string(options.connections));
    } else {
        document.RemoveValue(kSettingsSection, kConnectionsKey);
    }
}

// The hash covers the settings path as stored, so the same path always gives the same 16-digit
// name.
std::string PublishStateName(const JobSettings& settings) {
    if (!settings.job.empty()) {
        return settings.job;
    }
    return ".settings-" +
           Sha256Hex(settings.settingsPath.data(), settings.settingsPath.size()).substr(0, 16);
}
