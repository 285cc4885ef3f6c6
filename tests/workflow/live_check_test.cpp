// The proof that a page is live: after the upload to a real FTP server, its public address on a
// real web server (serving the FTP server's folder, or another one) is fetched and compared.
#include "workflow/live_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/environment_scope.h"
#include "support/ftp_test_server.h"
#include "support/http_test_server.h"
#include "support/temporary_directory.h"
#include "tests/workflow/ftp_job_settings.h"
#include "workflow/run_log.h"
#include "workflow/update_run.h"

namespace {

constexpr const char* kUser = "webmaster";
constexpr const char* kPassword = "s3cret-Pass";
constexpr const char* kPage = "<p>prices of today</p>\n";

class LiveCheckTest : public testing::Test {
protected:
    TemporaryDirectory work;
    EnvironmentVariableScope runtime{"XDG_RUNTIME_DIR", (work / "runtime").c_str()};
    FtpTestServer server{kUser, kPassword};
    HttpTestServer publicSite{server.home()};
    /// A second document root that never receives the uploads.
    TemporaryDirectory otherRoot;
    HttpTestServer otherSite{otherRoot.path()};

    void SetUp() override {
        ASSERT_TRUE(server.running());
        ASSERT_TRUE(publicSite.running());
        ASSERT_TRUE(otherSite.running());
        std::filesystem::create_directory(work / "runtime");
        std::filesystem::create_directory(work / "target");
        std::filesystem::create_directory(server.home() + "/www");
        std::filesystem::create_directory(otherRoot / "www");
        WriteFile(otherRoot / "www/index.html", "<p>prices of last year</p>\n");
        WriteFile(work / "index.html", kPage);
    }

    UpdateOutcome Publish(const std::string& publicUrl) const {
        JobSettings settings = FtpJobSettings(work / "index.html", work / "target",
                                              server.address(), kUser, kPassword);
        settings.publish.publicUrl = publicUrl;
        return RunUpdate(settings, UpdateTrigger::CommandLine);
    }
};

TEST_F(LiveCheckTest, AnAddressServingTheUploadedPageMakesTheRunLive) {
    const std::string url = publicSite.Url("www/index.html");
    const UpdateOutcome outcome = Publish(url);
    ASSERT_TRUE(outcome.Completed()) << outcome.reason;
    EXPECT_EQ(outcome.liveAddress, url);
    EXPECT_EQ(DescribeOutcome(outcome), "Completed, live at " + url);
    EXPECT_NE(FormatRunLogLine(outcome).find(" outcome=Completed live=\"" + url + "\""),
              std::string::npos)
        << FormatRunLogLine(outcome);
    // Without an address there is nothing to prove.
    EXPECT_EQ(DescribeOutcome(Publish("")), "Completed, 23 bytes");
}

TEST_F(LiveCheckTest, AnAddressThatDoesNotServeThePageFailsTheRunAsANetworkFailure) {
    const std::string closed = "http://" + ClosedPortAddress() + "/www/index.html";
    const struct {
        const char* name;
        std::string url;
        std::string reasonPart;
    } cases[] = {
        {"AnotherDocumentRoot", otherSite.Url("www/index.html"),
         "\" serves another page than the one uploaded: 27 bytes against the uploaded 23, the "
         "first difference at byte offset 13"},
        {"MissingPage", publicSite.Url("www/prices.html"), "\" answered HTTP status 404"},
        {"NothingListens", closed, "\" cannot be reached: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateOutcome outcome = Publish(c.url);
        EXPECT_EQ(outcome.failure, FailureKind::Network);
        // The upload itself went through, and the reason says so first.
        EXPECT_EQ(
            outcome.reason.rfind(
                "The upload went through, but the public address \"" + c.url + c.reasonPart, 0),
            0u)
            << outcome.reason;
        EXPECT_EQ(outcome.liveAddress, "");
        // The check only reads: the uploaded page stays live.
        EXPECT_EQ(ReadFile(server.home() + "/www/index.html"), kPage);
    }
}

}  // namespace
