// The main dialog's settings operations: "Save Setting", "Read Setting" and the start-up check
// of Setting.ini.
#include <cerrno>
#include <stdexcept>

#include "platform/file.h"
#include "platform/profile.h"
#include "resources/binary_resources.h"
#include "resources/resource_ids.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "workflow/settings_file.h"

namespace {

/// A key of Setting.ini, the control it stores and whether "Read Setting" puts it back. The
/// FTP password, the replacement check box and the schedule mode are never stored.
struct SettingKey {
    const char* key;
    int control;
    bool readBack;
};

/// In the order "Save Setting" writes them. "REPLACETIME" stores the caption of the selected
/// replacement-mode button.
constexpr SettingKey kSettingKeys[] = {
    {"Source", IDC_SOURCE_FILE, true},  {"Target", IDC_TARGET_PATH, true},
    {"HOUR", IDC_HOUR, true},           {"MINUTE", IDC_MINUTE, true},
    {"SECOND", IDC_SECOND, true},       {"SREPLACE", IDC_REPLACE_PATTERN, true},
    {"TREPLACE", IDC_REPLACE_TO, true}, {"REPLACETIME", IDC_REPLACE_ONCE, false},
    {"FTPUSER", IDC_FTP_USER, true},    {"FTPS", IDC_FTP_SERVER, true},
    {"FTPDIR", IDC_FTP_PATH, true},
};

}  // namespace

void CMainDialog::OnSaveSetting() {
    try {
        const std::string path = SettingsFilePath();
        CProfileDocument document = CProfileDocument::Load(path);
        for (const SettingKey& setting : kSettingKeys) {
            const std::string value = setting.control == IDC_REPLACE_ONCE
                                          ? GetCheckedRadioText(IDC_REPLACE_ONCE, IDC_REPLACE_ALL)
                                          : GetDlgItemText(setting.control);
            document.SetValue(kSettingsSection, setting.key, value);
        }
        document.Save(path);
    } catch (const CFileException& error) {
        AfxMessageBox("Save Setting Failed!\n" + error.Describe(), MessageBoxIcon::Error);
        return;
    } catch (const std::invalid_argument& error) {
        AfxMessageBox(std::string("Save Setting Failed!\n") + error.what(), MessageBoxIcon::Error);
        return;
    }
    AfxMessageBox("Save Setting Success!");
}

void CMainDialog::OnReadSetting() {
    const std::string path = SettingsFilePath();
    for (const SettingKey& setting : kSettingKeys) {
        if (setting.readBack) {
            SetDlgItemText(setting.control,
                           GetPrivateProfileString(kSettingsSection, setting.key, "",
                                                   kSettingValueBufferSize, path));
        }
    }
    UpdateData(false);
}

void CMainDialog::EnsureSettingsFileExists() {
    CFile existing;
    if (existing.Open(kSettingsFileName, CFile::modeRead)) {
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
    if (!created.Open(kSettingsFileName,
                      CFile::modeWrite | CFile::modeCreate | CFile::modeCreateNew)) {
        return;
    }
    try {
        created.Write(initial->data, initial->size);
        created.Close();
    } catch (const CFileException&) {
        // The start-up check ends silently.
    }
}
