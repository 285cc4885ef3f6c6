// A remote folder's long listing read into entries, and single files deleted by name: the lines
// real servers send, then a real FTP server and OpenSSH's sshd.
#include "transfer/remote_listing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "support/run_program.h"
#include "support/sftp_test_server.h"
#include "support/ssh_key_home.h"
#include "support/test_account.h"
#include "tests/transfer/ftp_server_fixture.h"

namespace transfer_test {
namespace {

using Kind = RemoteEntry::Kind;

struct LineCase {
    const char* line;
    /// Empty when the line names no entry.
    const char* name;
    Kind kind;
    long long size;
};

TEST(ParseListingLineTest, ReadsTheFormsServersSendAndNothingElse) {
    const LineCase cases[] = {
        // vsftpd and pyftpdlib, a recent file and an older one.
        {"-rw-r--r--    1 1000     1000        20480 Dec 13 23:40 index.html", "index.html",
         Kind::File, 20480},
        {"-rw-r--r--   1 owner    group           17 Jan 02  2025 old.htm", "old.htm", Kind::File,
         17},
        // Spaces inside and at the end of a name belong to it.
        {"-rw-r--r--   1 owner    group            5 Dec 13 03:00 a  b.html ", "a  b.html ",
         Kind::File, 5},
        // Owner and group may be missing; a name may look like a date.
        {"-rw-r--r--   1 owner  0 Mar  1 12:00 Dec 13 03:00", "Dec 13 03:00", Kind::File, 0},
        {"drwxr-xr-x    2 1000     1000         4096 Dec 13 23:40 news", "news", Kind::Folder,
         4096},
        // A link names itself, never its target.
        {"lrwxrwxrwx    1 1000     1000            4 Dec 13 23:40 news -> /etc", "news", Kind::Link,
         4},
        {"prw-r--r--    1 1000     1000            0 Dec 13 23:40 pipe", "pipe", Kind::Other, 0},
        // The DOS form of IIS.
        {"12-13-26  03:00AM                 1234 page one.html", "page one.html", Kind::File, 1234},
        {"12-13-26  11:15PM       <DIR>          news", "news", Kind::Folder, -1},
        // Lines that name nothing.
        {"total 12", "", Kind::Other, 0},
        {"drwxr-xr-x    2 1000     1000         4096 Dec 13 23:40 .", "", Kind::Other, 0},
        {"drwxr-xr-x    2 1000     1000         4096 Dec 13 23:40 ..", "", Kind::Other, 0},
        {"-rw-r--r--    1 1000     1000        20480 Dec 13 23:40 ", "", Kind::Other, 0},
        {"-rw-r--r--    1 1000     1000        20480 Foo 13 23:40 page.html", "", Kind::Other, 0},
        {"index.html", "", Kind::Other, 0},
        {"", "", Kind::Other, 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<RemoteEntry> entry = ParseListingLine(c.line);
        if (std::string(c.name).empty()) {
            EXPECT_FALSE(entry) << entry->name;
            continue;
        }
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name, c.name);
        EXPECT_EQ(entry->kind, c.kind);
        EXPECT_EQ(entry->size, c.size);
    }
}

std::map<std::string, RemoteEntry> ByName(const std::vector<RemoteEntry>& entries) {
    std::map<std::string, RemoteEntry> byName;
    for (const RemoteEntry& entry : entries) {
        byName[entry.name] = entry;
    }
    return byName;
}

/// The folder every listing test shows: pages of several sizes, a name with spaces, a folder
/// and a link.
void FillFolder(const std::string& folder) {
    WriteFile(folder + "/index.html", std::string(20000, 'x'));
    WriteFile(folder + "/empty.html", "");
    WriteFile(folder + "/a b #1.html", "12345");
    std::filesystem::create_directory(folder + "/news");
    std::filesystem::create_symlink("index.html", folder + "/linked.html");
}

void ExpectFolderListed(const std::vector<RemoteEntry>& entries) {
    const std::map<std::string, RemoteEntry> listed = ByName(entries);
    const struct {
        const char* name;
        Kind kind;
        long long size;
    } expected[] = {{"index.html", Kind::File, 20000},
                    {"empty.html", Kind::File, 0},
                    {"a b #1.html", Kind::File, 5},
                    {"news", Kind::Folder, -2}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const auto found = listed.find(e.name);
        ASSERT_NE(found, listed.end());
        EXPECT_EQ(found->second.kind, e.kind);
        if (e.size >= 0) {
            EXPECT_EQ(found->second.size, e.size);
        }
    }
    // A link is never listed as the file it leads to.
    const auto link = listed.find("linked.html");
    if (link != listed.end()) {
        EXPECT_NE(link->second.kind, Kind::File);
    }
}

TEST_F(FtpServerTest, ListFolderGivesEachFileItsSizeInActiveAndPassiveMode) {
    for (const bool refuseActive : {false, true}) {
        SCOPED_TRACE(refuseActive ? "active mode refused" : "active mode");
        StartServer(refuseActive ? std::vector<std::string>{"--active", "refuse"}
                                 : std::vector<std::string>{});
        FillFolder(RemotePath(""));
        const std::unique_ptr<CFtpConnection> connection = Connect();
        ASSERT_TRUE(connection);
        std::vector<RemoteEntry> entries;
        std::vector<std::string> notes;
        ASSERT_TRUE(connection->ListFolder(entries, &notes)) << connection->LastError();
        ExpectFolderListed(entries);
        // A refused active mode is taken over by passive mode, and said so.
        EXPECT_EQ(notes.size(), refuseActive ? 1u : 0u) << testing::PrintToString(notes);
        // The connection goes on from the same folder.
        ASSERT_TRUE(connection->PutFileAtomically(LocalFile("page.html", "page"), "page.html"))
            << connection->LastError();
        EXPECT_EQ(ReadFile(RemotePath("page.html")), "page");
    }
}

TEST_F(FtpServerTest, ListFolderOfAMissingFolderFailsWithItsName) {
    StartServer();
    const std::unique_ptr<CFtpConnection> connection = Connect();
    ASSERT_TRUE(connection);
    std::filesystem::remove_all(RemotePath(""));
    std::vector<RemoteEntry> entries;
    EXPECT_FALSE(connection->ListFolder(entries));
    EXPECT_NE(connection->LastError().find("cannot be listed"), std::string::npos)
        << connection->LastError();
}

TEST_F(FtpServerTest, DeleteFileRemovesOneFileAndRefusesAnyOtherPath) {
    StartServer();
    std::filesystem::create_directory(server->home() + "/outside");
    WriteFile(server->home() + "/outside/page.html", "outside");
    WriteFile(RemotePath("page.html"), "page");
    WriteFile(RemotePath("kept.html"), "kept");
    const std::unique_ptr<CFtpConnection> connection = Connect();
    ASSERT_TRUE(connection);
    for (const char* name : {"", ".", "..", "../outside/page.html", "/outside/page.html",
                             "x/../page.html", "page.html\r\nDELE kept.html"}) {
        EXPECT_FALSE(connection->DeleteFile(name)) << name;
        EXPECT_FALSE(connection->LastError().empty()) << name;
    }
    ASSERT_TRUE(connection->DeleteFile("page.html")) << connection->LastError();
    EXPECT_EQ(RemoteNames(), std::set<std::string>{"kept.html"});
    EXPECT_EQ(ReadFile(server->home() + "/outside/page.html"), "outside");
    // A missing file is refused by the server, and said so.
    EXPECT_FALSE(connection->DeleteFile("page.html"));
    EXPECT_NE(connection->LastError().find("page.html"), std::string::npos)
        << connection->LastError();
}

TEST(SftpListingTest, ListFolderAndDeleteFileOverSftp) {
    const SshKeyHome home;
    ASSERT_TRUE(home.ok());
    SftpTestServer server(home.ServerOptions());
    ASSERT_TRUE(server.running());
    server.MakeFolder("site");
    home.Trust(server);
    FillFolder(server.home() + "/site");

    CInternetSession session("Tidewell test");
    const std::unique_ptr<CFtpConnection> connection =
        session.GetFtpConnection(server.address(), CurrentUserName(), "");
    ASSERT_TRUE(connection->SetCurrentDirectory("site")) << connection->LastError();
    std::vector<RemoteEntry> entries;
    ASSERT_TRUE(connection->ListFolder(entries)) << connection->LastError();
    ExpectFolderListed(entries);
    EXPECT_EQ(ByName(entries).at("linked.html").kind, Kind::Link);

    ASSERT_TRUE(connection->DeleteFile("a b #1.html")) << connection->LastError();
    EXPECT_FALSE(std::filesystem::exists(server.home() + "/site/a b #1.html"));
    EXPECT_FALSE(connection->DeleteFile("../site/index.html"));
    EXPECT_TRUE(std::filesystem::exists(server.home() + "/site/index.html"));
}

}  // namespace
}  // namespace transfer_test
