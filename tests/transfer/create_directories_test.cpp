// Making remote folders below the current one, on a real FTP server.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/transfer/ftp_server_fixture.h"

namespace transfer_test {
namespace {

struct FolderCase {
    const char* name;
    /// Folders there before, below the remote folder.
    std::vector<std::string> existing;
    // The path handed to CreateDirectories, relative to the current remote folder.
    std::string path;
    /// The folder that must be there afterwards, below the remote folder.
    std::string expected;
};

// gtest prints a parameter through PrintTo, so a failure names only the case.
void PrintTo(const FolderCase& folderCase, std::ostream* out) {
    *out << folderCase.name;
}

class CreateDirectoriesTest : public FtpServerTest,
                              public testing::WithParamInterface<FolderCase> {};

TEST_P(CreateDirectoriesTest, MakesEveryMissingLevelAndKeepsWhatIsThere) {
    StartServer();
    const FolderCase& folderCase = GetParam();
    for (const std::string& folder : folderCase.existing) {
        // RemotePath is used with std::filesystem, so folders are made and checked directly on
        // disk, not over FTP.
        std::filesystem::create_directories(RemotePath(folder));
        // A file in each existing folder shows afterwards that the folder was neither replaced nor
        // emptied.
        WriteFile(RemotePath(folder) + "/kept.html", "kept");
    }
    // A null connection stops the test at the next assertion.
    const std::unique_ptr<CFtpConnection> connection = Connect();
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->CreateDirectories(folderCase.path)) << connection->LastError();
    EXPECT_TRUE(std::filesystem::is_directory(RemotePath(folderCase.expected)));
    for (const std::string& folder : folderCase.existing) {
        EXPECT_EQ(ReadFile(RemotePath(folder) + "/kept.html"), "kept");
    }
    // The current folder stays where it was: an upload without a path lands there.
    ASSERT_TRUE(connection->PutFileAtomically(LocalFile("page.html", "page"), "page.html"))
        << connection->LastError();
    EXPECT_EQ(ReadFile(RemotePath("page.html")), "page");
}

// The last case expects empty segments and the trailing slash to be dropped, so news//2026/ must
// yield news/2026. The lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Folders, CreateDirectoriesTest,
    testing::Values(FolderCase{"OneLevel", {}, "news", "news"},
                    FolderCase{"SeveralLevels", {}, "news/2026/june", "news/2026/june"},
                    FolderCase{"UpperLevelThere", {"news"}, "news/2026", "news/2026"},
                    FolderCase{"AllThere", {"news/2026"}, "news/2026", "news/2026"},
                    FolderCase{"NameWithSpaceAndHash", {}, "a b/#1", "a b/#1"},
                    FolderCase{"DoubledSlash", {}, "news//2026/", "news/2026"}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST_F(FtpServerTest, CreateDirectoriesRefusesPathsThatLeaveTheFolder) {
    StartServer();
    const std::unique_ptr<CFtpConnection> connection = Connect();
    ASSERT_TRUE(connection);
    // The refused paths are the empty path, an absolute one, one that climbs out with .., a bare
    // .., and one with CR LF inside.
    for (const char* path : {"", "/etc", "news/../..", "..", "a\r\nDELE x"}) {
        EXPECT_FALSE(connection->CreateDirectories(path)) << path;
        EXPECT_FALSE(connection->LastError().empty()) << path;
    }
    // No refused call may have left anything in the remote folder.
    EXPECT_EQ(RemoteNames(), std::set<std::string>{});
}

}  // namespace
}  // namespace transfer_test
