#include "workflow/pinned_key.h"

#include <gtest/gtest.h>

#include "support/temporary_directory.h"
#include "workflow/settings_file.h"

namespace {

TEST(PinnedKeyTest, ARunReadsThePinOnlyForTheServerItWasTrustedFor) {
    TemporaryDirectory folder;
    const std::string path = folder / "Setting.ini";
    const struct {
        const char* server;
        const char* pinned;
    } cases[] = {
        {"ftps://files.example", "sha256//pinnedKey="},
        {"FTPS://Files.Example:990", "sha256//pinnedKey="},
        {"ftps://files.example:2990", ""},
        {"ftpes://files.example:990", ""},
        {"not a server", ""},
    };
    for (const auto& c : cases) {
        WriteFile(path, std::string("[Setting]\r\nSource=/a.htm\r\nFTPS=") + c.server +
                            "\r\nPINNEDKEY=ftps://files.example:990 sha256//pinnedKey=\r\n");
        EXPECT_EQ(ReadJobSettings(path).pinnedKey, c.pinned) << c.server;
    }
}

}  // namespace
