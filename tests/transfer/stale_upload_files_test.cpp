// The clean-up of temporary files that cut-off uploads left behind, on the three kinds of real
// server: pyftpdlib, vsftpd (which hides dot files from listings unless asked) and OpenSSH's
// SFTP. Only old files of exactly the temporary form go.
#include "transfer/stale_upload_files.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <set>

#include "support/ftp_test_server.h"
#include "support/sftp_test_server.h"
#include "support/ssh_key_home.h"
#include "support/temporary_directory.h"
#include "support/test_account.h"
#include "support/vsftpd_account_server.h"
#include "support/vsftpd_test_server.h"
#include "transfer/internet_session.h"

namespace transfer_test {
namespace {

constexpr const char* kStale = ".index.htm.tidewell-part-0123456789abcdef";

TEST(TemporaryUploadNameTest, OnlyTheExactFormCounts) {
    const struct {
        const char* name;
        bool temporary;
    } cases[] = {
        {kStale, true},
        {".a.tidewell-part-ffffffffffffffff", true},
        {".my page.html.tidewell-part-0000000000000000", true},
        {"index.htm.tidewell-part-0123456789abcdef", false},    // no leading dot
        {"..tidewell-part-0123456789abcdef", false},            // no page name
        {".index.htm.tidewell-part-0123456789ABCDEF", false},   // upper-case digits
        {".index.htm.tidewell-part-0123456789abcde", false},    // 15 digits
        {".index.htm.tidewell-part-0123456789abcdef0", false},  // 17 digits
        {".index.htm.tidewell-part-0123456789abcdeg", false},
        {".index.htm.tidewell-old", false},
        {".index.htm.tidewell-part-0123456789abcdef.bak", false},
        {".in\rdex.htm.tidewell-part-0123456789abcdef", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsTemporaryUploadName(c.name), c.temporary) << c.name;
    }
}

/// Puts a folder's worth of files in `folder` on disk: one stale temporary file, a fresh one,
/// look-alikes and the page itself, the old ones two days old.
void PlantFiles(const std::string& folder) {
    const std::time_t twoDaysAgo = std::time(nullptr) - 2 * 24 * 60 * 60;
    const timeval old[2] = {{twoDaysAgo, 0}, {twoDaysAgo, 0}};
    for (const char* name : {kStale, ".index.htm.tidewell-part-0123456789ABCDEF",
                             "index.htm.tidewell-part-0123456789abcdef", "index.htm"}) {
        WriteFile(folder + "/" + name, "old");
        ASSERT_EQ(::utimes((folder + "/" + name).c_str(), old), 0) << name;
    }
    WriteFile(folder + "/.index.htm.tidewell-part-fedcba9876543210", "fresh");
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

/// Logs in to `server`, changes to `remoteFolder` and sweeps it; checks that exactly the stale
/// file went from `folder` on disk and that the notes say so.
void ExpectOnlyTheStaleFileRemoved(const std::string& server, const std::string& user,
                                   const std::string& password, const std::string& remoteFolder,
                                   const std::string& folder) {
    PlantFiles(folder);
    std::set<std::string> expected = Names(folder);
    expected.erase(kStale);
    std::vector<std::string> notes;
    try {
        CInternetSession session("Tidewell test");
        const std::unique_ptr<CFtpConnection> connection =
            session.GetFtpConnection(server, user, password);
        ASSERT_TRUE(connection->SetCurrentDirectory(remoteFolder)) << connection->LastError();
        connection->RemoveStaleTemporaryFiles(kStaleUploadAge, &notes);
    } catch (const CInternetException& error) {
        FAIL() << error.what();
    }
    EXPECT_EQ(Names(folder), expected);
    ASSERT_EQ(notes.size(), 1u) << testing::PrintToString(notes);
    EXPECT_EQ(notes[0].rfind("Removed \"" + std::string(kStale) + "\", a temporary file", 0), 0u)
        << notes[0];
}

TEST(StaleUploadFilesTest, PyftpdlibFolderKeepsAllButTheStaleTemporaryFile) {
    FtpTestServer server("webmaster", "pw");
    ASSERT_TRUE(server.running());
    std::filesystem::create_directory(server.home() + "/www");
    ExpectOnlyTheStaleFileRemoved(server.address(), "webmaster", "pw", "www",
                                  server.home() + "/www");
}

TEST(StaleUploadFilesTest, VsftpdShowsItsHiddenFilesForTheSweep) {
    const VsftpdAccountServer ftp;
    if (!ftp.accountMade()) {
        GTEST_SKIP() << ftp.whyNot();
    }
    ASSERT_TRUE(ftp.server().running());
    ASSERT_TRUE(ftp.MakeFolder("site"));
    ExpectOnlyTheStaleFileRemoved(ftp.server().address(), ftp.account().name(),
                                  ftp.account().password(), "site", ftp.home() + "/site");
}

TEST(StaleUploadFilesTest, SftpFolderKeepsAllButTheStaleTemporaryFile) {
    const SshKeyHome home;
    ASSERT_TRUE(home.ok());
    SftpTestServer server(home.ServerOptions());
    ASSERT_TRUE(server.running());
    home.Trust(server);
    const std::string folder = server.MakeFolder("site");
    ExpectOnlyTheStaleFileRemoved(server.address(), CurrentUserName(), "", "site", folder);
}

}  // namespace
}  // namespace transfer_test
