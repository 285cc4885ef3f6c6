#include "workflow/notify_options.h"

#include <gtest/gtest.h>

#include "platform/file_exception.h"
#include "tests/support/temporary_directory.h"
#include "workflow/settings_file.h"

namespace {

class NotifyOptionsTest : public ::testing::Test {
protected:
    NotifyOptions Read(const std::string& lines) {
        const std::string path = folder / "Setting.ini";
        WriteFile(path, "[Setting]\r\n" + lines);
        return ReadNotifyOptions(SettingsReader::Load(path));
    }

    TemporaryDirectory folder;
};

TEST_F(NotifyOptionsTest, TargetsAndMailKeysAreReadAndAJobsOwnKeysWin) {
    const NotifyOptions own = Read(
        "NOTIFY=mailto:ops@example.org, https://hooks.example.org/t?x=1  MAILTO:b@c.d\r\n"
        "PINGURL=https://hc.example.org/ping/abc\r\nSMTPTLS=1\r\n");
    ASSERT_TRUE(own.targets);
    EXPECT_EQ(*own.targets,
              (std::vector<std::string>{"mailto:ops@example.org", "https://hooks.example.org/t?x=1",
                                        "MAILTO:b@c.d"}));
    EXPECT_EQ(own.pingUrl, "https://hc.example.org/ping/abc");
    EXPECT_EQ(own.smtpTlsRequired, true);
    EXPECT_FALSE(own.smtpServer);

    const NotifyOptions shared = Read(
        "NOTIFY=mailto:everyone@example.org\r\nSMTP=smtps://mail.example.org:465\r\n"
        "SMTPTLS=0\r\nSMTPUSER=sender\r\nMAILFROM=tidewell@example.org\r\n");
    const NotifyOptions merged = MergeNotifyOptions(own, shared);
    EXPECT_EQ(merged.targets, own.targets);
    EXPECT_EQ(merged.smtpTlsRequired, true);
    EXPECT_EQ(merged.smtpServer, "smtps://mail.example.org:465");
    EXPECT_EQ(merged.smtpUser, "sender");
    EXPECT_EQ(merged.mailFrom, "tidewell@example.org");
    // An empty NOTIFY in the job's own file is a choice: no targets, whatever notify.ini says.
    EXPECT_EQ(MergeNotifyOptions(Read("NOTIFY=\r\n"), shared).targets, std::vector<std::string>());
}

TEST_F(NotifyOptionsTest, ValuesThatAreNoneAreSettingsErrorsNamingTheKey) {
    const struct {
        const char* line;
        const char* key;
    } cases[] = {
        {"NOTIFY=ftp://example.org/x", "NOTIFY"},
        {"NOTIFY=mailto:nobody", "NOTIFY"},
        {"NOTIFY=mailto:a@b@c", "NOTIFY"},
        {"NOTIFY=mailto:a@b.c>,RCPT", "NOTIFY"},
        {"NOTIFY=https://", "NOTIFY"},
        {"PINGURL=hc.example.org/ping", "PINGURL"},
        {"SMTP=http://mail.example.org", "SMTP"},
        {"SMTP=smtp://", "SMTP"},
        {"SMTPTLS=yes", "SMTPTLS"},
        {"MAILFROM=me", "MAILFROM"},
        {"SMTPUSER=a\x01"
         "b",
         "SMTPUSER"},
    };
    for (const auto& c : cases) {
        try {
            Read(std::string(c.line) + "\r\n");
            ADD_FAILURE() << c.line << " was taken";
        } catch (const CFileException& error) {
            EXPECT_NE(error.Describe().find(c.key), std::string::npos) << error.Describe();
        }
    }
}

TEST_F(NotifyOptionsTest, PasswordsInAddressesAreMaskedWhenShown) {
    EXPECT_EQ(NotifyAddressForDisplay("https://user:s3cret@hooks.example.org/x"),
              "https://user:***@hooks.example.org/x");
    EXPECT_EQ(NotifyAddressForDisplay("mailto:ops@example.org"), "mailto:ops@example.org");
}

}  // namespace
