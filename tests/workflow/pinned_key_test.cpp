#include "workflow/pinned_key.h"

#include <gtest/gtest.h>

#include "support/environment_scope.h"
#include "support/temporary_directory.h"
#include "transfer/pinned_keys.h"
#include "workflow/settings_file.h"

namespace {

TEST(PinnedKeyTest, APinInASettingsFileIsNeverTrusted) {
    TemporaryDirectory folder;
    const EnvironmentVariableScope config("XDG_CONFIG_HOME", (folder / "config").c_str());
    const std::string path = folder / "Setting.ini";
    WriteFile(path,
              "[Setting]\r\nSource=/a.htm\r\nFTPS=ftps://files.example\r\n"
              "PINNEDKEY=ftps://files.example:990 "
              "sha256//ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1+f4CBgoM=\r\n");
    EXPECT_EQ(ReadJobSettings(path).ftpServer, "ftps://files.example");
    EXPECT_EQ(LookUpPinnedKey("ftps://files.example").key, "");
    const std::string note = PinnedKeySettingNote(path);
    EXPECT_NE(note.find(path), std::string::npos) << note;
    EXPECT_NE(note.find(PinnedKeysPath()), std::string::npos) << note;
}

}  // namespace
