/*
 * Tests reading and storing the publish options kept under a settings file's "[Setting]" section.
 * The fixture writes a file into a temporary folder and reads it back through SettingsReader and
 * ReadPublishOptions, which is the same load path a run uses. One test stores options through a
 * CProfileDocument, saves it and reads it again. It checks both the round trip and that
 * switched-off or default values leave no key behind. Other tests check that bad values raise a
 * CFileException naming the key, which addresses PublicUrlProblem accepts, and how
 * PublishStateName picks the name for saved state.
 */
#include "workflow/publish_options.h"

#include <gtest/gtest.h>

#include "platform/file_exception.h"
#include "platform/profile.h"
#include "tests/support/temporary_directory.h"
#include "workflow/job_settings.h"
#include "workflow/settings_file.h"

namespace {

class PublishOptionsTest : public ::testing::Test {
protected:
    /// A settings file holding `lines` after the section header.
    std::string Write(const std::string& lines) {
        // Each call overwrites the same Setting.ini in the fixture's folder, so a test that writes
        // twice reads only the later content.
        const std::string path = folder / "Setting.ini";
        // The header ends in CRLF like the cases' own lines, so every line passed in is expected
        // to carry its own "\r\n".
        WriteFile(path, "[Setting]\r\n" + lines);
        return path;
    }
    PublishOptions Read(const std::string& lines) {
        // Going through Write means this replaces any file an earlier call in the same test left.
        return ReadPublishOptions(SettingsReader::Load(Write(lines)));
    }

    // gtest builds a new fixture for each test, so each test gets its own folder.
    TemporaryDirectory folder;
};

TEST_F(PublishOptionsTest, AFileWithoutTheKeysPublishesAsBefore) {
    // Only an unrelated key is present, so every option checked below comes from its default.
    const PublishOptions options = Read("Source=/web/a.htm\r\n");
    EXPECT_FALSE(options.onlyChanged);
    EXPECT_FALSE(options.watch);
    EXPECT_EQ(options.publicUrl, "");
    EXPECT_EQ(options.keep, 10);
    EXPECT_FALSE(options.deleteRemoved);
    EXPECT_EQ(options.connections, kDefaultSiteConnections);
    // A new job's defaults differ from those of a file lacking the keys: onlyChanged is on there,
    // while DELETE stays off.
    EXPECT_TRUE(NewJobPublishOptions().onlyChanged);
    EXPECT_FALSE(NewJobPublishOptions().deleteRemoved);
}

TEST_F(PublishOptionsTest, StoredOptionsComeBackWhole) {
    PublishOptions stored;
    stored.onlyChanged = true;
    stored.watch = true;
    // The address carries a path and a query string, to show both survive storing.
    stored.publicUrl = "https://example.org/news/index.html?x=1";
    // Zero is stored and read back as zero, not replaced by the default of 10 seen in the first
    // test.
    stored.keep = 0;
    stored.deleteRemoved = true;
    stored.connections = kMaxSiteConnections;
    const std::string path = Write("");
    CProfileDocument document = CProfileDocument::Load(path);
    StorePublishOptions(document, stored);
    // Saving before reading matters, because ReadPublishOptions loads from the path and not from
    // the document in memory.
    document.Save(path);
    const PublishOptions read = ReadPublishOptions(SettingsReader::Load(path));
    EXPECT_TRUE(read.onlyChanged);
    EXPECT_TRUE(read.watch);
    EXPECT_EQ(read.publicUrl, stored.publicUrl);
    EXPECT_EQ(read.keep, 0);
    EXPECT_TRUE(read.deleteRemoved);
    EXPECT_EQ(read.connections, kMaxSiteConnections);
    // Switched off, DELETE leaves the file: no "DELETE=1" is left behind; the default number
    // of logins is not written either, so a single page's file stays as it was.
    stored.deleteRemoved = false;
    stored.connections = kDefaultSiteConnections;
    StorePublishOptions(document, stored);
    document.Save(path);
    // Checked on the document in memory, whose GetValue result tests false when the key is absent.
    EXPECT_FALSE(document.GetValue("Setting", "DELETE"));
    EXPECT_FALSE(document.GetValue("Setting", "CONNECTIONS"));
    // Reading after the keys are gone still gives the defaults, so leaving them out loses nothing.
    EXPECT_EQ(ReadPublishOptions(SettingsReader::Load(path)).connections, kDefaultSiteConnections);
    EXPECT_FALSE(ReadPublishOptions(SettingsReader::Load(path)).deleteRemoved);
    // A run reads them with the rest of its settings.
    EXPECT_EQ(ReadJobSettings(path).publish.publicUrl, stored.publicUrl);
}

TEST_F(PublishOptionsTest, AValueThatIsNoneIsASettingsErrorNamingTheKey) {
    // Each case pairs one bad line with the key its error text must name; they cover KEEP at -1,
    // 1001 and empty, counts of 0, 17, -2, text and empty, and addresses with another scheme, no
    // host or a space.
    const struct {
        const char* line;
        const char* key;
    } cases[] = {
        {"ONLYCHANGED=yes\r\n", "ONLYCHANGED"},
        {"WATCH=2\r\n", "WATCH"},
        {"DELETE=yes\r\n", "DELETE"},
        {"KEEP=-1\r\n", "KEEP"},
        {"KEEP=1001\r\n", "KEEP"},
        {"KEEP=\r\n", "KEEP"},
        {"CONNECTIONS=0\r\n", "CONNECTIONS"},
        {"CONNECTIONS=17\r\n", "CONNECTIONS"},
        {"CONNECTIONS=-2\r\n", "CONNECTIONS"},
        {"CONNECTIONS=four\r\n", "CONNECTIONS"},
        {"CONNECTIONS=\r\n", "CONNECTIONS"},
        {"PUBLICURL=ftp://example.org/a.htm\r\n", "PUBLICURL"},
        {"PUBLICURL=https:///a.htm\r\n", "PUBLICURL"},
        {"PUBLICURL=https://exa mple.org/\r\n", "PUBLICURL"},
    };
    for (const auto& bad : cases) {
        try {
            Read(bad.line);
            // Reaching this line means Read returned instead of throwing, so the bad value was
            // accepted.
            ADD_FAILURE() << bad.line << " was read";
        } catch (const CFileException& error) {
            // Only the key's presence in Describe() is checked, not the rest of the wording.
            EXPECT_NE(error.Describe().find(bad.key), std::string::npos) << error.Describe();
        }
    }
}

TEST_F(PublishOptionsTest, PublicAddressesOfBothSchemesAreTaken) {
    for (const char* url : {"http://127.0.0.1:8080/", "HTTPS://Example.org/a%20b.html", ""}) {
        // An empty problem string means accepted: both schemes pass in any letter case, with a
        // port or an escaped space, and an empty address passes as well.
        EXPECT_EQ(PublicUrlProblem(url), "") << url;
    }
}

TEST_F(PublishOptionsTest, UnnamedSettingsKeepTheirStateApartByFile) {
    JobSettings job;
    job.job = "news";
    // A job with a name uses that name as its state name.
    EXPECT_EQ(PublishStateName(job), "news");
    JobSettings first;
    first.settingsPath = "/home/a/Setting.ini";
    JobSettings second;
    second.settingsPath = "/home/a/other/Setting.ini";
    // Without a job name, the state name starts with ".settings-" followed by 16 characters, and
    // these differ for two settings files in different folders.
    EXPECT_EQ(PublishStateName(first).rfind(".settings-", 0), 0u);
    EXPECT_EQ(PublishStateName(first).size(), std::string(".settings-").size() + 16);
    EXPECT_NE(PublishStateName(first), PublishStateName(second));
}

}  // namespace
