// The main dialog's settings operations: "Save Setting", "Read Setting" (the fields and the
// publish options beside them) and the start-up check of Setting.ini.
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/profile.h"
#include "resources/binary_resources.h"
#include "resources/resource_ids.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "workflow/job_folder.h"
#include "workflow/pinned_key.h"
#include "workflow/publish_options.h"
#include "workflow/rewrite_rule.h"
#include "workflow/settings_file.h"

namespace {

/// A key of Setting.ini and the control it stores.
struct SettingKey {
    const char* key;
    int control;
};

/// The fields' keys in the order "Save Setting" writes them, followed by the three choices
/// (see ChoiceValue).
constexpr SettingKey kFieldKeys[] = {
    {"Source", IDC_SOURCE_FILE},  {"Target", IDC_TARGET_PATH}, {"HOUR", IDC_HOUR},
    {"MINUTE", IDC_MINUTE},       {"SECOND", IDC_SECOND},      {"SREPLACE", IDC_REPLACE_PATTERN},
    {"TREPLACE", IDC_REPLACE_TO},
};
constexpr SettingKey kAccountKeys[] = {
    {"FTPUSER", IDC_FTP_USER}, {"FTPS", IDC_FTP_SERVER}, {"FTPDIR", IDC_FTP_PATH}};

bool IsDefault(const PublishOptions& options) {
    const PublishOptions defaults;
    return options.onlyChanged == defaults.onlyChanged && options.watch == defaults.watch &&
           options.publicUrl == defaults.publicUrl && options.keep == defaults.keep;
}

bool HoldsPublishOptions(const CProfileDocument& document) {
    for (const char* key : {kOnlyChangedKey, kWatchKey, kPublicUrlKey, kKeepKey}) {
        if (document.GetValue(kSettingsSection, key)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void CMainDialog::WriteFieldsTo(const std::string& path) {
    CProfileDocument document = CProfileDocument::Load(path);
    for (const SettingKey& setting : kFieldKeys) {
        document.SetValue(kSettingsSection, setting.key, GetDlgItemText(setting.control));
    }
    document.SetValue(kSettingsSection, kReplacementModeKey,
                      GetCheckedRadioText(IDC_REPLACE_ONCE, IDC_REPLACE_ALL));
    for (const SettingKey& setting : kAccountKeys) {
        document.SetValue(kSettingsSection, setting.key, GetDlgItemText(setting.control));
    }
    UpdateData(true);
    document.SetValue(kSettingsSection, kReplaceEnabledKey, replaceFlag != 0 ? "1" : "0");
    document.SetValue(kSettingsSection, kScheduleModeKey,
                      GetCheckedRadioText(IDC_DAILY, IDC_HOURS));
    JobSettings rules;
    PutWindowRules(rules);
    StoreFurtherRules(document, rules);
    // A window whose options were never set writes the file as before they existed.
    if (!IsDefault(publishOptions_) || HoldsPublishOptions(document)) {
        StorePublishOptions(document, publishOptions_);
    }
    if (!shownJob_.empty() && !document.GetValue(kSettingsSection, kEnabledKey)) {
        // A new job's file: its schedule starts with "Go Update", not with the first save.
        document.SetValue(kSettingsSection, kEnabledKey, "0");
    }
    if (!shownJob_.empty()) {
        // The jobs folder of a new job may not be there yet; it is the user's only.
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!std::filesystem::exists(folder, error) &&
            std::filesystem::create_directories(folder, error)) {
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
        }
    }
    document.Save(path);
}

void CMainDialog::OnSaveSetting() {
    if (!ConfirmMalformedPatterns(!shownJob_.empty())) {
        return;
    }
    const std::string path = SettingsFilePath();
    try {
        WriteFieldsTo(path);
    } catch (const CFileException& error) {
        AfxMessageBox("Save Setting Failed!\n" + error.Describe(), MessageBoxIcon::Error);
        return;
    } catch (const std::invalid_argument& error) {
        AfxMessageBox(std::string("Save Setting Failed!\n") + error.what(), MessageBoxIcon::Error);
        return;
    }
    if (!shownJob_.empty()) {
        KeepTypedJobPassword();
        if (jobs_ != nullptr) {
            jobs_->Rescan();
        }
    }
    AfxMessageBox("Save Setting Success!");
}

void CMainDialog::OnReadSetting() {
    ReadSettingsFrom(SettingsFilePath());
}

bool CMainDialog::ReadSettingsFrom(const std::string& path) {
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) {
        // Nothing to read: every typed value stays.
        AfxMessageBox("Read Setting found no settings file at \"" + path +
                      "\"; no field was changed.");
        return false;
    }
    // Every value is read, whole, before any field changes: a file that cannot be read, or holds
    // a value too long to be a setting, leaves the window as it was.
    std::vector<std::pair<int, std::string>> fields;
    std::string replacementMode;
    std::string scheduleMode;
    std::string replaceEnabled;
    bool holdsPin = false;
    PublishOptions publishOptions;
    JobSettings rules;
    try {
        const SettingsReader reader = SettingsReader::Load(path);
        for (const SettingKey& setting : kFieldKeys) {
            fields.emplace_back(setting.control, reader.Value(setting.key));
        }
        for (const SettingKey& setting : kAccountKeys) {
            fields.emplace_back(setting.control, reader.Value(setting.key));
        }
        replacementMode = reader.Value(kReplacementModeKey);
        scheduleMode = reader.Value(kScheduleModeKey);
        replaceEnabled = reader.Value(kReplaceEnabledKey);
        holdsPin = reader.Has(kPinnedKeySetting);
        publishOptions = ReadPublishOptions(reader);
        ReadFurtherRules(reader, rules);
    } catch (const CFileException& error) {
        AfxMessageBox("Read Setting Failed!\n" + error.Describe(), MessageBoxIcon::Error);
        return false;
    }
    for (const auto& [control, value] : fields) {
        SetDlgItemText(control, value);
    }
    publishOptions_ = publishOptions;
    windowRules_ = RulesOf(rules);
    // A pin in a settings file is no longer followed; the user hears so once per session.
    static bool pinNoteShown = false;
    if (holdsPin && !pinNoteShown) {
        pinNoteShown = true;
        AfxMessageBox(PinnedKeySettingNote(path));
    }
    // The choices come back when the file holds them; an older file leaves them as they are.
    if (replacementMode == "Once" || replacementMode == "ALL") {
        CheckRadioButton(IDC_REPLACE_ONCE, IDC_REPLACE_ALL,
                         replacementMode == "Once" ? IDC_REPLACE_ONCE : IDC_REPLACE_ALL);
    }
    if (scheduleMode == "Daily" || scheduleMode == "Hours") {
        CheckRadioButton(IDC_DAILY, IDC_HOURS, scheduleMode == "Daily" ? IDC_DAILY : IDC_HOURS);
    }
    if (replaceEnabled == "1" || replaceEnabled == "0") {
        replaceFlag = replaceEnabled == "1" ? 1 : 0;
        UpdateData(false);
        OnReplaceCheck();  // the pattern fields follow the box
        return true;
    }
    UpdateData(false);
    return true;
}

void CMainDialog::EnsureSettingsFileExists() {
    std::string path;
    try {
        path = SettingsFilePath();
    } catch (const CFileException&) {
        return;  // no current directory: the start-up check ends silently
    }
    CFile existing;
    if (existing.Open(path, CFile::modeRead)) {
        return;
    }
    // Only a missing file is created; one that exists but cannot be opened is left alone.
    if (existing.openError() != ENOENT) {
        return;
    }
    const ResourceBlock* initial = FindResource("set", IDR_SETTING_TEMPLATE);
    if (initial == nullptr) {
        return;
    }
    CFile created;
    if (!created.Open(path, CFile::modeWrite | CFile::modeCreate | CFile::modeCreateNew)) {
        return;
    }
    try {
        created.Write(initial->data, initial->size);
        created.Close();
    } catch (const CFileException&) {
        // The start-up check ends silently.
    }
}
