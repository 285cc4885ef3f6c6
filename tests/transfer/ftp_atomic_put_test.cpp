/*
 * Tests PutFileAtomically against FtpServerTest's FTP server: the file is stored under a temporary
 * name beside the live one and then takes the live name. Each test starts the server, some with
 * flags that make it misbehave. It then puts local files and checks the remote folder on disk, the
 * server's event lines and the notes and errors the connection reports.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_replacement.h"
#include "tests/transfer/ftp_server_fixture.h"

namespace transfer_test {
namespace {

using AtomicPutTest = FtpServerTest;

// True when the text occurs anywhere in any note, whatever the order of the notes.
bool AnyNoteHolds(const std::vector<std::string>& notes, const std::string& text) {
    for (const std::string& note : notes) {
        if (note.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST_F(AtomicPutTest, ReplacesTheLiveFileByteForByteAndLeavesNothingElse) {
    StartServer();
    WriteFile(RemotePath("index.htm"), "old page");
    const std::unique_ptr<CFtpConnection> connection = Connect();
    ASSERT_TRUE(connection);
    // A page over 300 KiB, then an empty one; the second pass replaces the file that the first
    // pass left.
    for (const std::size_t size : {std::size_t{300 * 1024 + 17}, std::size_t{0}}) {
        SCOPED_TRACE(size);
        const std::string page = EveryByteValue(size);
        std::vector<std::string> notes;
        ASSERT_TRUE(
            connection->PutFileAtomically(LocalFile("index.htm", page), "index.htm", &notes))
            << connection->LastError();
        EXPECT_EQ(connection->LastError(), "");
        // A clean replacement reports no notes.
        EXPECT_EQ(notes, std::vector<std::string>{});
        // Compared as a whole without printing a page of bytes on a mismatch.
        EXPECT_TRUE(ReadFile(RemotePath("index.htm")) == page);
        EXPECT_EQ(RemoteNames(), std::set<std::string>{"index.htm"});
    }
    // The live name was never written to: the file arrived under the temporary name.
    EXPECT_EQ(CountEvents("STOR-BEGIN index.htm"), 0);
    // Two passes give two completed stores under a temporary name.
    EXPECT_EQ(CountEvents("STOR-END .index.htm.tidewell-part"), 2);
}

TEST_F(AtomicPutTest, OnlyTheFileJustWrittenIsUploadedNeverOneSwappedInAtItsPath) {
    StartServer();
    const std::unique_ptr<CFtpConnection> connection = Connect();
    ASSERT_TRUE(connection);
    const std::string path = local / "index.htm";
    FileIdentity written;
    // The identity of the file just written is handed to the connection, so later uploads of path
    // must find that same file there.
    ReplaceFileContent(path, "page", 4, &written);
    connection->RequireLocalFile(written);
    ASSERT_TRUE(connection->PutFileAtomically(path, "index.htm")) << connection->LastError();
    EXPECT_EQ(ReadFile(RemotePath("index.htm")), "page");

    // Another user of a shared target folder swaps in another file, or a link to a secret.
    WriteFile(local / "secret", "machine x password secret");
    std::filesystem::copy_file(local / "secret", local / "swap");
    // Renaming a copy over path leaves the same name on a different file, which the upload must
    // refuse.
    std::filesystem::rename(local / "swap", path);
    EXPECT_FALSE(connection->PutFileAtomically(path, "index.htm"));
    EXPECT_NE(connection->LastError().find("no longer the file just written"), std::string::npos)
        << connection->LastError();
    std::filesystem::remove(path);
    // Next a symbolic link stands at path, and it is refused with its own message.
    std::filesystem::create_symlink(local / "secret", path);
    EXPECT_FALSE(connection->PutFileAtomically(path, "index.htm"));
    EXPECT_NE(connection->LastError().find("symbolic link"), std::string::npos)
        << connection->LastError();
    // Neither refused upload touched the remote page.
    EXPECT_EQ(ReadFile(RemotePath("index.htm")), "page");
    EXPECT_EQ(RemoteNames(), std::set<std::string>{"index.htm"});
}

// A temporary file beside the page may belong to another upload going on at this moment: each
// upload writes, renames and deletes only a temporary file of its own name.
TEST_F(AtomicPutTest, EachUploadUsesATemporaryNameOfItsOwnAndLeavesOthersAlone) {
    StartServer();
    // Looks like the temporary file of another upload: the prefix followed by 16 hex digits.
    const std::string other = ".index.htm.tidewell-part-0123456789abcdef";
    WriteFile(RemotePath(other), std::string(100000, 'x'));
    // A file at the bare temporary name, which must also be left alone.
    WriteFile(RemotePath(".index.htm.tidewell-part"), "older run");
    const std::unique_ptr<CFtpConnection> connection = Connect();
    ASSERT_TRUE(connection);
    for (const char* page : {"new", "newer"}) {
        ASSERT_TRUE(connection->PutFileAtomically(LocalFile("index.htm", page), "index.htm"))
            << connection->LastError();
        EXPECT_EQ(ReadFile(RemotePath("index.htm")), page);
    }
    // All three names survive: the uploads touched no file except their own temporary ones.
    EXPECT_EQ(RemoteNames(),
              (std::set<std::string>{"index.htm", other, ".index.htm.tidewell-part"}));
    EXPECT_EQ(ReadFile(RemotePath(other)), std::string(100000, 'x'));

    std::set<std::string> temporaryNames;
    for (const std::string& line : server->Events()) {
        // rfind(..., 0) == 0 tests for the prefix, and substr(9) cuts off "STOR-END " to keep the
        // stored name.
        if (line.rfind("STOR-END ", 0) == 0) {
            temporaryNames.insert(line.substr(9));
        }
    }
    // Two uploads stored under two different names, so no name was used twice.
    ASSERT_EQ(temporaryNames.size(), 2u) << testing::PrintToString(temporaryNames);
    for (const std::string& name : temporaryNames) {
        // ".index.htm.tidewell-part-" is 25 characters, so the name must be 41 long, with its hex
        // digits starting at index 25.
        EXPECT_EQ(name.size(), std::string(".index.htm.tidewell-part-").size() + 16) << name;
        EXPECT_EQ(name.rfind(".index.htm.tidewell-part-", 0), 0u) << name;
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 25), std::string::npos) << name;
        EXPECT_NE(name, other);
    }
}

TEST_F(AtomicPutTest, UploadCutOffHalfwayKeepsTheLiveFileAndRemovesTheTemporaryFile) {
    // The server is told to stop a store after 10 MiB (10485760 bytes), half of the 20 MiB page
    // put below.
    StartServer({"--abort-stor-after", std::to_string(10 * 1024 * 1024)});
    // The live page differs from the upload, so any partial overwrite would show.
    const std::string live = EveryByteValue(64 * 1024);
    WriteFile(RemotePath("index.htm"), live);
    const std::unique_ptr<CFtpConnection> connection = Connect();
    ASSERT_TRUE(connection);
    std::vector<std::string> notes;
    EXPECT_FALSE(connection->PutFileAtomically(
        LocalFile("index.htm", EveryByteValue(20 * 1024 * 1024)), "index.htm", &notes));
    // Either the connection broke or the server's refusal of the cut-off transfer came first.
    const std::string reason = connection->LastError();
    EXPECT_TRUE(reason.find("during the upload") != std::string::npos ||
                reason.find("Upload of \"index.htm\" failed: 426") != std::string::npos)
        << reason;
    // The server saw the store of the temporary file end short exactly once.
    EXPECT_EQ(CountEvents("STOR-INCOMPLETE .index.htm.tidewell-part"), 1);
    EXPECT_TRUE(ReadFile(RemotePath("index.htm")) == live);
    // The temporary file must be gone; the notes are printed when it is not.
    EXPECT_EQ(RemoteNames(), std::set<std::string>{"index.htm"}) << testing::PrintToString(notes);
}

TEST_F(AtomicPutTest, ServerThatRefusesToRenameOverAFileGetsTheOldFileMovedAsideFirst) {
    // The server answers a rename onto an existing name with an error, which the note below quotes
    // as 550.
    StartServer({"--refuse-rename-over-existing"});
    const std::unique_ptr<CFtpConnection> connection = Connect();
    ASSERT_TRUE(connection);
    // The first upload has no file to rename over.
    std::vector<std::string> notes;
    ASSERT_TRUE(connection->PutFileAtomically(LocalFile("index.htm", "first"), "index.htm", &notes))
        << connection->LastError();
    EXPECT_EQ(notes, std::vector<std::string>{});

    // A leftover of an earlier run holds the name aside; it gives way.
    WriteFile(RemotePath(".index.htm.tidewell-old"), "leftover");
    ASSERT_TRUE(
        connection->PutFileAtomically(LocalFile("index.htm", "second"), "index.htm", &notes))
        << connection->LastError();
    EXPECT_EQ(ReadFile(RemotePath("index.htm")), "second");
    EXPECT_EQ(RemoteNames(), std::set<std::string>{"index.htm"});
    // Exactly one note, naming the refusal and quoting the server's reply.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(AnyNoteHolds(notes, "refuses to rename over an existing file")) << notes[0];
    EXPECT_TRUE(AnyNoteHolds(notes, "550 Cannot rename over an existing file.")) << notes[0];
}

TEST_F(AtomicPutTest, FolderStandingAtTheLiveNameIsNotReplaced) {
    StartServer();
    // A folder with content at the live name must survive untouched.
    std::filesystem::create_directory(RemotePath("index.htm"));
    WriteFile(RemotePath("index.htm/inside.htm"), "inside");
    const std::unique_ptr<CFtpConnection> connection = Connect();
    ASSERT_TRUE(connection);
    std::vector<std::string> notes;
    EXPECT_FALSE(connection->PutFileAtomically(LocalFile("index.htm", "new"), "index.htm", &notes));
    EXPECT_NE(connection->LastError().find("refused to replace \"index.htm\""), std::string::npos)
        << connection->LastError();
    EXPECT_TRUE(std::filesystem::is_directory(RemotePath("index.htm")));
    EXPECT_EQ(ReadFile(RemotePath("index.htm/inside.htm")), "inside");
    EXPECT_EQ(RemoteNames(), std::set<std::string>{"index.htm"}) << testing::PrintToString(notes);
}

TEST_F(AtomicPutTest, ServerWithoutSizeCommandIsTrustedWithTheByteCount) {
    // Without SIZE the stored size cannot be read back, and the single note says how many bytes
    // were sent: 5000 here.
    StartServer({"--no-size"});
    const std::unique_ptr<CFtpConnection> connection = Connect();
    ASSERT_TRUE(connection);
    std::vector<std::string> notes;
    const std::string page = EveryByteValue(5000);
    ASSERT_TRUE(connection->PutFileAtomically(LocalFile("index.htm", page), "index.htm", &notes))
        << connection->LastError();
    EXPECT_TRUE(ReadFile(RemotePath("index.htm")) == page);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(AnyNoteHolds(notes, "does not report file sizes (SIZE)")) << notes[0];
    EXPECT_TRUE(AnyNoteHolds(notes, "5000 bytes")) << notes[0];
}

/// A server on which active mode cannot work, and what the note about it names.
struct ActiveModeCase {
    // The suffix of the test's name.
    const char* name;
    // The value passed to the server with --active.
    const char* behaviour;
    // Text that the single note must contain.
    const char* noted;
};

void PrintTo(const ActiveModeCase& activeCase, std::ostream* out) {
    *out << activeCase.name;
}

class ActiveModeFallbackTest : public FtpServerTest,
                               public testing::WithParamInterface<ActiveModeCase> {};

TEST_P(ActiveModeFallbackTest, FileArrivesThroughPassiveModeWithANote) {
    // The server that never connects back costs one connect timeout. The timeout leaves room
    // for the transfer library's pause of up to a second while it waits for the passive-mode
    // reply.
    const ShortFtpTimeouts shortTimeouts({std::chrono::seconds(3), std::chrono::seconds(5)});
    StartServer({"--active", GetParam().behaviour});
    WriteFile(RemotePath("index.htm"), "old");
    // Active mode is asked for, so each case forces the switch to passive mode.
    const std::unique_ptr<CFtpConnection> connection = Connect(/*passive=*/false);
    ASSERT_TRUE(connection);
    std::vector<std::string> notes;
    const std::string page = EveryByteValue(70000);
    ASSERT_TRUE(connection->PutFileAtomically(LocalFile("index.htm", page), "index.htm", &notes))
        << connection->LastError();
    EXPECT_TRUE(ReadFile(RemotePath("index.htm")) == page);
    EXPECT_EQ(RemoteNames(), std::set<std::string>{"index.htm"});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(AnyNoteHolds(notes, "repeated in passive mode")) << notes[0];
    EXPECT_TRUE(AnyNoteHolds(notes, GetParam().noted)) << notes[0];

    // The connection stays in passive mode: the next upload needs no second try.
    ASSERT_TRUE(connection->PutFileAtomically(LocalFile("index.htm", "again"), "index.htm", &notes))
        << connection->LastError();
    EXPECT_EQ(ReadFile(RemotePath("index.htm")), "again");
    EXPECT_EQ(notes.size(), 1u);
}

// In the third case the server never connects, so the upload waits out the 3 s set by
// ShortFtpTimeouts, and the note quotes that 3 s.
INSTANTIATE_TEST_SUITE_P(
    ServersWithoutActiveMode, ActiveModeFallbackTest,
    testing::Values(ActiveModeCase{"PortRefused", "refuse", "502 Active mode is not allowed"},
                    ActiveModeCase{"DataConnectionFails", "fail", "425 Can't open"},
                    ActiveModeCase{"ServerNeverConnects", "ignore",
                                   "did not open the data connection within 3 s"}),
    [](const testing::TestParamInfo<ActiveModeCase>& info) { return info.param.name; });

TEST_F(AtomicPutTest, NamesThatAreNoPlainFileNameAreRefusedBeforeAnyTransfer) {
    StartServer();
    const std::unique_ptr<CFtpConnection> connection = Connect();
    ASSERT_TRUE(connection);
    const std::string page = LocalFile("index.htm", "page");
    // The refused names are the empty name, the two dot names, one with a folder and one with CR
    // LF. The error must stay on one line, so the CR LF must not reach it.
    for (const std::string name : {"", ".", "..", "sub/index.htm", "index.htm\r\nDELE x"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(connection->PutFileAtomically(page, name, nullptr));
        EXPECT_NE(connection->LastError().find("is not valid"), std::string::npos)
            << connection->LastError();
        EXPECT_EQ(connection->LastError().find('\n'), std::string::npos);
    }
    // A local file that does not exist is refused as well.
    EXPECT_FALSE(connection->PutFileAtomically(local / "missing.htm", "index.htm", nullptr));
    EXPECT_NE(connection->LastError().find("Cannot read the local file"), std::string::npos)
        << connection->LastError();
    // None of these calls reached a store on the server.
    EXPECT_EQ(CountEvents("STOR-BEGIN"), 0);
}

}  // namespace
}  // namespace transfer_test
