// SFTP against OpenSSH's sshd on 127.0.0.1, with HOME in a temporary folder so that the user's
// own ~/.ssh is never read or written.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/environment_scope.h"
#include "support/sftp_test_server.h"
#include "tests/transfer/ftp_server_fixture.h"
#include "transfer/ssh_host_key_check.h"

namespace transfer_test {
namespace {

class SftpTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(home / ".ssh");
        ASSERT_TRUE(MakeSshKey(home / ".ssh/id_ed25519"));
    }

    /// Starts sshd that takes the user's key (and the account's password, when given).
    void StartServer(const TestAccount* passwordAccount = nullptr,
                     const std::string& hostKey = "") {
        SftpTestServer::Options options;
        options.authorizedKeys = ReadFile(home / ".ssh/id_ed25519.pub");
        options.passwordAccount = passwordAccount;
        options.hostKey = hostKey;
        server = std::make_unique<SftpTestServer>(options);
        ASSERT_TRUE(server->running());
        server->MakeFolder("site");
    }

    void TrustServer() { WriteFile(home / ".ssh/known_hosts", server->KnownHostsLine() + "\n"); }

    std::unique_ptr<CFtpConnection> Connect(const std::string& user, const std::string& password) {
        CInternetSession session("Tidewell test");
        try {
            return session.GetFtpConnection(server->address(), user, password);
        } catch (const CInternetException& error) {
            ADD_FAILURE() << "cannot log in: " << error.what();
        }
        return nullptr;
    }

    /// Connects and returns the failure; fails the test when it connects.
    CInternetException ConnectionFailure(const std::string& user, const std::string& password) {
        CInternetSession session("Tidewell test");
        try {
            session.GetFtpConnection(server->address(), user, password);
        } catch (const CInternetException& error) {
            return error;
        }
        ADD_FAILURE() << "connected to " << server->address();
        return CInternetException(0, "");
    }

    std::set<std::string> SiteNames() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(server->home() + "/site")) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    std::string LocalFile(const std::string& content) {
        WriteFile(local / "index.htm", content);
        return local / "index.htm";
    }

    TemporaryDirectory home;
    EnvironmentVariableScope homeScope{"HOME", home.path().c_str()};
    // Only the key files count: no agent of the developer's session takes part.
    EnvironmentVariableScope noAgent{"SSH_AUTH_SOCK", nullptr};
    TemporaryDirectory local;
    std::unique_ptr<SftpTestServer> server;
};

TEST_F(SftpTest, KeyLoginReplacesThePageByteForByteInRelativeAndAbsoluteFolders) {
    StartServer();
    TrustServer();
    WriteFile(server->home() + "/site/index.htm", "old page");
    const std::unique_ptr<CFtpConnection> connection = Connect(CurrentUserName(), "");
    ASSERT_TRUE(connection);
    const struct {
        const char* name;
        std::string folder;
        std::size_t size;
    } cases[] = {
        {"RelativeToTheLoginFolder", "site", 300 * 1024 + 17},
        {"Absolute", server->home() + "/site", 4096},
        {"Empty", "site", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(connection->SetCurrentDirectory(c.folder)) << connection->LastError();
        const std::string page = EveryByteValue(c.size);
        std::vector<std::string> notes;
        ASSERT_TRUE(connection->PutFileAtomically(LocalFile(page), "index.htm", &notes))
            << connection->LastError();
        EXPECT_TRUE(ReadFile(server->home() + "/site/index.htm") == page);
        EXPECT_EQ(SiteNames(), std::set<std::string>{"index.htm"});
        // OpenSSH's server renames over no file: the old page goes aside first, and the
        // server reports the size of the upload.
        ASSERT_EQ(notes.size(), 1u) << testing::PrintToString(notes);
        EXPECT_NE(notes[0].find("refuses to rename over an existing file"), std::string::npos)
            << notes[0];
    }
}

TEST_F(SftpTest, PasswordLoginUploadsAsTheAccount) {
    TestAccount account;
    if (!account.ok()) {
        GTEST_SKIP() << "no test account for a password login: " << account.whyNot();
    }
    StartServer(&account);
    TrustServer();
    const std::unique_ptr<CFtpConnection> connection = Connect(account.name(), account.password());
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->SetCurrentDirectory("site")) << connection->LastError();
    const std::string page = EveryByteValue(70000);
    ASSERT_TRUE(connection->PutFileAtomically(LocalFile(page), "index.htm"))
        << connection->LastError();
    EXPECT_TRUE(ReadFile(server->home() + "/site/index.htm") == page);

    const CInternetException refused = ConnectionFailure(account.name(), "wrong password");
    EXPECT_EQ(std::string(refused.what()), "Login refused by 127.0.0.1");
}

TEST_F(SftpTest, UnknownHostKeyIsRefusedWithItsFingerprintUntilTrusted) {
    StartServer();
    const CInternetException refused = ConnectionFailure(CurrentUserName(), "");
    const std::string knownHosts = home / ".ssh/known_hosts";
    EXPECT_EQ(std::string(refused.what()),
              "The SSH host key of 127.0.0.1:" + std::to_string(server->port()) +
                  " is not known: the server shows ssh-ed25519 " + server->HostKeyFingerprint() +
                  ", which " + knownHosts + " does not hold");
    ASSERT_TRUE(refused.refusedPeer().has_value());
    const UntrustedPeer& peer = *refused.refusedPeer();
    EXPECT_EQ(peer.kind, UntrustedPeer::Kind::kSshHostKey);
    EXPECT_FALSE(peer.changed);
    EXPECT_EQ(peer.fingerprint, server->HostKeyFingerprint());
    EXPECT_EQ(peer.trustEntry, server->KnownHostsLine());
    EXPECT_EQ(peer.server, server->address());
    EXPECT_EQ(SiteNames(), std::set<std::string>{});

    // Trusting it as the window does lets the next login through.
    ASSERT_EQ(AddKnownHost(knownHosts, peer.trustEntry), "");
    EXPECT_EQ(std::filesystem::status(knownHosts).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(Connect(CurrentUserName(), ""));
}

TEST_F(SftpTest, ChangedHostKeyIsRefusedAlthoughTheFirstOneWasTrusted) {
    StartServer();
    TrustServer();
    ASSERT_TRUE(Connect(CurrentUserName(), ""));
    const std::string trustedLine = server->KnownHostsLine();

    // Another server with another key answers at the same address.
    server.reset();
    TemporaryDirectory keys;
    ASSERT_TRUE(MakeSshKey(keys / "host_key"));
    StartServer(nullptr, keys / "host_key");
    // known_hosts holds the first key for the address the second server answers at.
    WriteFile(home / ".ssh/known_hosts", "[127.0.0.1]:" + std::to_string(server->port()) +
                                             trustedLine.substr(trustedLine.find(' ')) + "\n");
    const CInternetException refused = ConnectionFailure(CurrentUserName(), "");
    ASSERT_TRUE(refused.refusedPeer().has_value());
    EXPECT_TRUE(refused.refusedPeer()->changed);
    EXPECT_EQ(refused.refusedPeer()->fingerprint, server->HostKeyFingerprint());
    EXPECT_EQ(std::string(refused.what()),
              "The SSH host key of 127.0.0.1:" + std::to_string(server->port()) +
                  " has changed: the server now shows ssh-ed25519 " + server->HostKeyFingerprint() +
                  ", not the key that " + (home / ".ssh/known_hosts") +
                  " holds for it; the connection was refused (the server may be an impostor)");
}

TEST_F(SftpTest, MissingFolderAndRefusedLoginSayWhy) {
    StartServer();
    TrustServer();
    const std::unique_ptr<CFtpConnection> connection = Connect(CurrentUserName(), "");
    ASSERT_TRUE(connection);
    EXPECT_FALSE(connection->SetCurrentDirectory("no such folder"));
    EXPECT_NE(connection->LastError().find("Folder \"no such folder\" not found on the server"),
              std::string::npos)
        << connection->LastError();

    // Without a key the server takes, the login is refused.
    std::filesystem::remove(home / ".ssh/id_ed25519");
    const CInternetException refused = ConnectionFailure(CurrentUserName(), "");
    EXPECT_EQ(std::string(refused.what()), "Login refused by 127.0.0.1");
}

}  // namespace
}  // namespace transfer_test
