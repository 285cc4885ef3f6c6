// A folder's listing is read into memory only up to its limits, against a real FTP server.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/listing_limits_scope.h"
#include "tests/transfer/ftp_server_fixture.h"
#include "transfer/remote_listing.h"

namespace {

using transfer_test::FtpServerTest;

TEST_F(FtpServerTest, AListingOverItsLimitsIsRefusedAndTheConnectionGoesOn) {
    StartServer();
    for (int index = 0; index < 40; ++index) {
        WriteFile(RemotePath("page-" + std::to_string(index) + ".html"), "<p>page</p>");
    }
    const struct {
        ListingLimits limits;
        const char* reason;
    } cases[] = {
        {{10, 1u << 20}, "was not read whole: it holds more than 10 entries"},
        {{1000, 600}, "was not read whole: it is longer than 600 bytes"},
    };
    for (const auto& over : cases) {
        SCOPED_TRACE(over.reason);
        const std::unique_ptr<CFtpConnection> connection = Connect();
        ASSERT_TRUE(connection);
        std::vector<RemoteEntry> entries;
        {
            ListingLimitsScope limits(over.limits);
            EXPECT_FALSE(connection->ListFolder(entries));
            EXPECT_NE(connection->LastError().find(over.reason), std::string::npos)
                << connection->LastError();
            EXPECT_TRUE(entries.empty());
        }
        // Within the limits the same connection lists the folder whole, and uploads.
        ASSERT_TRUE(connection->ListFolder(entries)) << connection->LastError();
        EXPECT_EQ(entries.size(), 40u);
        ASSERT_TRUE(connection->PutFileAtomically(LocalFile("new.html", "new"), "new.html"))
            << connection->LastError();
        EXPECT_EQ(ReadFile(RemotePath("new.html")), "new");
        std::filesystem::remove(RemotePath("new.html"));
    }
    // A listing exactly at its limit is read whole.
    ListingLimitsScope limits({40, 1u << 20});
    const std::unique_ptr<CFtpConnection> connection = Connect();
    ASSERT_TRUE(connection);
    std::vector<RemoteEntry> entries;
    ASSERT_TRUE(connection->ListFolder(entries)) << connection->LastError();
    EXPECT_EQ(entries.size(), 40u);
}

}  // namespace
