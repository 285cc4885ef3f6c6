// The user's own file of trusted certificate keys, in a temporary configuration folder.
#include "transfer/pinned_keys.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/environment_scope.h"
#include "support/temporary_directory.h"

namespace {

constexpr const char* kPin = "sha256//ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1+f4CBgoM=";
constexpr const char* kOtherPin = "sha256//yMnKy8zNzs/Q0dLT1NXW19jZ2tvc3d7f4OHi4+Tl5uc=";

class PinnedKeysTest : public testing::Test {
protected:
    TemporaryDirectory config;
    EnvironmentVariableScope configScope{"XDG_CONFIG_HOME", config.path().c_str()};
    std::string Path() const { return config / "tidewell/pinned-keys"; }

    void WritePins(const std::string& text) {
        std::filesystem::create_directories(config / "tidewell");
        ::chmod((config / "tidewell").c_str(), 0700);
        WriteFile(Path(), text);
        ::chmod(Path().c_str(), 0600);
    }
};

TEST_F(PinnedKeysTest, TheFileLivesInTheUsersConfigurationFolder) {
    EXPECT_EQ(PinnedKeysPath(), config / "tidewell/pinned-keys");
    const EnvironmentVariableScope unset("XDG_CONFIG_HOME", nullptr);
    const EnvironmentVariableScope home("HOME", "/home/someone");
    EXPECT_EQ(PinnedKeysPath(), "/home/someone/.config/tidewell/pinned-keys");
}

TEST_F(PinnedKeysTest, OnlyAServerAndAShaPinOnOneLineIsTaken) {
    struct Case {
        std::string line;
        const char* server;
        std::string expected;
    };
    const std::string pin = kPin;
    const Case cases[] = {
        {"ftpes://files.example:21 " + pin, "ftpes://files.example", pin},
        {"ftpes://files.example:21 " + pin, "FTPES://Files.Example:21", pin},
        {"ftps://files.example:990 " + pin + "\r", "ftps://files.example", pin},
        {"ftpes://files.example:21 " + pin, "ftps://files.example", ""},
        {"ftpes://files.example:21 " + pin, "ftpes://files.example:2121", ""},
        {"ftpes://files.example:21 " + pin, "ftpes://other.example", ""},
        // The transfer library would read a file or a list of keys in the pin's place.
        {"ftpes://files.example:21 /home/someone/.netrc", "ftpes://files.example", ""},
        {"ftpes://files.example:21 " + pin + ";" + kOtherPin, "ftpes://files.example", ""},
        {"ftpes://files.example:21 sha256//short=", "ftpes://files.example", ""},
        {"ftpes://files.example:21  " + pin, "ftpes://files.example", ""},
        {"files.example:21 " + pin, "files.example", ""},
        {"# ftpes://files.example:21 " + pin, "ftpes://files.example", ""},
    };
    for (const Case& c : cases) {
        WritePins("\n" + c.line + "\n");
        const PinnedKeyLookup lookup = LookUpPinnedKey(c.server);
        EXPECT_EQ(lookup.key, c.expected) << c.line << " for " << c.server;
        EXPECT_EQ(lookup.problem, "") << c.line;
    }
}

TEST_F(PinnedKeysTest, AFileOthersMayChangeIsIgnoredWithItsReason) {
    const std::string line = std::string("ftpes://files.example:21 ") + kPin + "\n";
    WritePins(line);
    ASSERT_EQ(LookUpPinnedKey("ftpes://files.example").key, kPin);
    struct Case {
        const char* name;
        const char* file;
        mode_t fileMode;
        mode_t folderMode;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"group-writable file", "pinned-keys", 0620, 0700, "chmod 600"},
        {"world-writable file", "pinned-keys", 0602, 0700, "chmod 600"},
        {"group-writable folder", "pinned-keys", 0600, 0770, "chmod 700"},
    };
    for (const Case& c : cases) {
        WritePins(line);
        ::chmod(Path().c_str(), c.fileMode);
        ::chmod((config / "tidewell").c_str(), c.folderMode);
        const PinnedKeyLookup lookup = LookUpPinnedKey("ftpes://files.example");
        EXPECT_EQ(lookup.key, "") << c.name;
        EXPECT_NE(lookup.problem.find("are ignored"), std::string::npos) << lookup.problem;
        EXPECT_NE(lookup.problem.find(c.reasonPart), std::string::npos) << lookup.problem;
    }
    ::chmod((config / "tidewell").c_str(), 0700);
    std::filesystem::remove(Path());
    std::filesystem::create_symlink(config / "elsewhere", Path());
    WriteFile(config / "elsewhere", line);
    EXPECT_EQ(LookUpPinnedKey("ftpes://files.example").key, "");
}

TEST_F(PinnedKeysTest, AddingAPinCreatesAPrivateFileAndRefusesWhatIsNoPin) {
    EXPECT_EQ(AddPinnedKey("ftpes://files.example:21", kPin), "");
    EXPECT_EQ(AddPinnedKey("ftps://files.example:990", kOtherPin), "");
    EXPECT_EQ(ReadFile(Path()), std::string("ftpes://files.example:21 ") + kPin +
                                    "\nftps://files.example:990 " + kOtherPin + "\n");
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(Path()).permissions() & perms::all,
              perms::owner_read | perms::owner_write);
    EXPECT_EQ(std::filesystem::status(config / "tidewell").permissions() & perms::all,
              perms::owner_all);
    EXPECT_NE(AddPinnedKey("ftpes://files.example:21", "/etc/passwd"), "");
    EXPECT_NE(AddPinnedKey("ftpes://files.example:21", std::string(kPin) + "\nx"), "");
    EXPECT_NE(AddPinnedKey("not a server", kPin), "");
    EXPECT_EQ(LookUpPinnedKey("ftps://files.example").key, kOtherPin);
}

}  // namespace
