// What was published to a destination is known only while it is sure: an upload that ends
// badly, another job publishing there, or a page changed behind the job's back never leaves a
// record that lets a later run call another page unchanged. Real FTP and web servers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/ftp_test_server.h"
#include "support/http_test_server.h"
#include "support/temporary_directory.h"
#include "tests/workflow/ftp_job_settings.h"
#include "workflow/page_history.h"
#include "workflow/published_page.h"
#include "workflow/update_run.h"

namespace {

constexpr const char* kUser = "webmaster";
constexpr const char* kPassword = "s3cret-Pass";
// Pages of one size: only their content tells them apart.
constexpr const char* kOld = "<p>old page</p>";
constexpr const char* kNew = "<p>new page</p>";

class StaleRecordTest : public testing::Test {
protected:
    TemporaryDirectory work;
    FtpTestServer server{kUser, kPassword};
    /// The public site: a folder whose index.html is a link to the FTP server's file, or, to
    /// stand for a cache that lags, a file of its own.
    TemporaryDirectory site;
    HttpTestServer publicSite{site.path()};

    void SetUp() override {
        ASSERT_TRUE(server.running());
        ASSERT_TRUE(publicSite.running());
        std::filesystem::create_directory(work / "target");
        std::filesystem::create_directory(server.home() + "/www");
        ServeTheServersFile();
    }

    void ServeTheServersFile() {
        std::filesystem::remove(site / "index.html");
        std::filesystem::create_symlink(Remote(), site / "index.html");
    }
    void ServeStale(const std::string& page) {
        std::filesystem::remove(site / "index.html");
        WriteFile(site / "index.html", page);
    }

    JobSettings Settings(const std::string& settingsFile = "Setting.ini") const {
        JobSettings settings = FtpJobSettings(work / "index.html", work / "target",
                                              server.address(), kUser, kPassword);
        settings.settingsPath = work / settingsFile;
        settings.publish.onlyChanged = true;
        return settings;
    }

    UpdateOutcome Publish(const std::string& page, const JobSettings& settings) {
        WriteFile(work / "index.html", page);
        return RunUpdate(settings, UpdateTrigger::Schedule);
    }

    std::string Remote() const { return server.home() + "/www/index.html"; }
};

TEST_F(StaleRecordTest, AnUploadThatFailedAfterReachingTheServerLeavesNothingKnown) {
    JobSettings settings = Settings();
    settings.publish.publicUrl = publicSite.Url("index.html");
    ASSERT_TRUE(Publish(kOld, settings).Completed());

    // The new page reaches the server, but the public address still serves the old one.
    ServeStale(kOld);
    const UpdateOutcome failed = Publish(kNew, settings);
    ASSERT_EQ(failed.failure, FailureKind::Network) << failed.reason;
    ASSERT_EQ(ReadFile(Remote()), kNew);
    EXPECT_FALSE(LastPublishedPage(settings).has_value());

    // The source goes back to the old page: it is uploaded, never taken as unchanged.
    ServeTheServersFile();
    const UpdateOutcome back = Publish(kOld, settings);
    EXPECT_TRUE(back.Completed()) << back.reason;
    EXPECT_FALSE(back.unchanged);
    EXPECT_EQ(ReadFile(Remote()), kOld);
}

TEST_F(StaleRecordTest, JobsPublishingOneFileShareWhatIsKnownOfIt) {
    const JobSettings first = Settings("Setting.ini");
    const JobSettings second = Settings("Other.ini");
    ASSERT_TRUE(Publish(kOld, first).Completed());
    ASSERT_TRUE(Publish(kNew, second).Completed());
    // The first job's newest kept page is no longer the live one.
    const std::vector<HistoryVersion> history = ReadHistory(first);
    ASSERT_FALSE(history.empty());
    EXPECT_FALSE(IsLiveVersion(history.front(), first));
    EXPECT_TRUE(IsLiveVersion(ReadHistory(second).front(), second));

    const UpdateOutcome again = Publish(kOld, first);
    EXPECT_TRUE(again.Completed()) << again.reason;
    EXPECT_FALSE(again.unchanged);
    EXPECT_EQ(ReadFile(Remote()), kOld);
}

TEST_F(StaleRecordTest, AnUnchangedPageIsCheckedAtItsPublicAddressToo) {
    JobSettings settings = Settings();
    settings.publish.publicUrl = publicSite.Url("index.html");
    ASSERT_TRUE(Publish(kOld, settings).Completed());

    // Changed on the server behind the job's back, to a page of the same size.
    WriteFile(Remote(), kNew);
    const UpdateOutcome found = Publish(kOld, settings);
    EXPECT_EQ(found.failure, FailureKind::Network);
    EXPECT_FALSE(found.unchanged);
    EXPECT_NE(found.reason.find(publicSite.Url("index.html")), std::string::npos) << found.reason;

    const UpdateOutcome repaired = Publish(kOld, settings);
    EXPECT_TRUE(repaired.Completed()) << repaired.reason;
    EXPECT_FALSE(repaired.unchanged);
    EXPECT_EQ(ReadFile(Remote()), kOld);

    // Served as uploaded: unchanged, and live.
    const UpdateOutcome unchanged = Publish(kOld, settings);
    EXPECT_TRUE(unchanged.unchanged) << unchanged.reason;
    EXPECT_FALSE(unchanged.liveAddress.empty());
}

TEST_F(StaleRecordTest, ARollBackOntoAnotherDestinationIsRefusedNamingBoth) {
    const JobSettings settings = Settings();
    ASSERT_TRUE(Publish(kOld, settings).Completed());
    ASSERT_TRUE(Publish(kNew, settings).Completed());
    std::filesystem::create_directory(server.home() + "/other");
    JobSettings moved = settings;
    moved.ftpDirectory = "other/";
    const UpdateOutcome refused = RunRollback(moved, 0);
    EXPECT_EQ(refused.failure, FailureKind::File);
    EXPECT_NE(refused.reason.find("/www/index.html, not to "), std::string::npos) << refused.reason;
    EXPECT_NE(refused.reason.find("/other/index.html"), std::string::npos) << refused.reason;
    EXPECT_FALSE(FileExists(server.home() + "/other/index.html"));
    EXPECT_EQ(ReadFile(Remote()), kNew);

    // The same destination written another way is the same destination.
    JobSettings same = settings;
    same.ftpDirectory = "www/";
    EXPECT_TRUE(RunRollback(same, 0).Completed());
    EXPECT_EQ(ReadFile(Remote()), kOld);
}

}  // namespace
