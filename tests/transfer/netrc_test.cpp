// Passwords from ~/.netrc, with HOME in a temporary folder.
#include "transfer/netrc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/environment_scope.h"
#include "tests/transfer/ftp_server_fixture.h"

namespace transfer_test {
namespace {

TEST(NetrcTest, FindsThePasswordOfTheMatchingEntry) {
    TemporaryDirectory folder;
    const std::string path = folder / "netrc";
    WriteFile(path,
              "# comment words are no entries\n"
              "machine ftp.example.com login alice password first\n"
              "machine FTP.example.com login bob password \"two words \\\"quoted\\\"\"\n"
              "machine other.example password any-user\n"
              "macdef init\n"
              "machine macro.example login alice password in-a-macro\n"
              "\n"
              "machine nologin.example login carol\n"
              "default login alice password fallback\n");
    const struct {
        const char* host;
        const char* user;
        std::optional<std::string> password;
    } cases[] = {
        {"ftp.example.com", "alice", "first"},
        {"Ftp.Example.Com", "bob", "two words \"quoted\""},
        {"other.example", "anyone", "any-user"},
        {"macro.example", "alice", "fallback"},
        {"nologin.example", "carol", std::nullopt},
        {"unknown.example", "alice", "fallback"},
        {"unknown.example", "dave", std::nullopt},
        {"ftp.example.com", "dave", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetrcPassword(c.host, c.user, path), c.password) << c.host << " " << c.user;
    }
    EXPECT_EQ(NetrcPassword("ftp.example.com", "alice", folder / "missing"), std::nullopt);
    // A FIFO in the file's place is not waited on.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(NetrcPassword("ftp.example.com", "alice", folder / "fifo"), std::nullopt);
}

using NetrcLoginTest = FtpServerTest;

TEST_F(NetrcLoginTest, EmptyPasswordFieldLogsInWithThePasswordFromNetrc) {
    TemporaryDirectory home;
    const EnvironmentVariableScope homeScope("HOME", home.path().c_str());
    StartServer();
    const std::string field = "ftp://" + server->address();
    CInternetSession session("Tidewell test");

    // No entry for the server: the login goes without a password and is refused.
    WriteFile(home / ".netrc", "machine elsewhere.example login x password y\n");
    EXPECT_EQ(NetrcPasswordForServer(field, kUser), std::nullopt);
    try {
        session.GetFtpConnection(field, kUser, "");
        ADD_FAILURE() << "logged in without a password";
    } catch (const CInternetException& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Login refused by 127.0.0.1: 530 Authentication failed.");
    }

    // The password's backslash is escaped inside the quotes, as curl reads it.
    std::string quoted = kPassword;
    quoted.replace(quoted.find('\\'), 1, "\\\\");
    WriteFile(home / ".netrc", "machine 127.0.0.1 login \"" + std::string(kUser) +
                                   "\" password \"" + quoted + "\"\n");
    EXPECT_EQ(NetrcPasswordForServer(field, kUser), std::string(kPassword));
    std::unique_ptr<CFtpConnection> connection;
    try {
        connection = session.GetFtpConnection(field, kUser, "");
    } catch (const CInternetException& error) {
        FAIL() << error.what();
    }
    ASSERT_TRUE(connection->SetCurrentDirectory(kFolder)) << connection->LastError();
    const std::string page = EveryByteValue(5000);
    ASSERT_TRUE(connection->PutFileAtomically(LocalFile("index.htm", page), "index.htm"))
        << connection->LastError();
    EXPECT_TRUE(ReadFile(RemotePath("index.htm")) == page);
    // The password from the file is kept out of what the server says as a typed one is; the
    // folder itself is named as the caller named it.
    EXPECT_FALSE(connection->SetCurrentDirectory(kPassword));
    const std::string reason = connection->LastError();
    const std::size_t reply = reason.find(" not found on the server");
    ASSERT_NE(reply, std::string::npos) << reason;
    EXPECT_EQ(reason.find(kPassword, reply), std::string::npos) << reason;
}

}  // namespace
}  // namespace transfer_test
