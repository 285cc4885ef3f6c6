// Uploads to vsftpd, the FTP server most hosting runs, in plain FTP and with explicit TLS:
// the page replaces the live one byte for byte, and failures say why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "support/environment_scope.h"
#include "support/temporary_directory.h"
#include "support/test_certificates.h"
#include "support/transfer_test_data.h"
#include "support/vsftpd_test_server.h"
#include "tests/transfer/trust_scope.h"
#include "transfer/internet_session.h"

namespace transfer_test {
namespace {

// Each test gets a fresh home that is also the test account's home, a certificate authority of its
// own and a local folder for pages to upload. No server runs until a test calls StartServer, so
// one test can try plain FTP and TLS in turn.
class VsftpdTest : public testing::Test {
protected:
    /// The user's trust files are read and written here, never in the developer's own.
    TemporaryDirectory config;
    // Declared right after `config` so that its path exists when the variable is set; the variable
    // is restored when the fixture ends.
    EnvironmentVariableScope configScope{"XDG_CONFIG_HOME", config.path().c_str()};

    void SetUp() override {
        // Making a system account can fail on a machine, so the test is skipped with the reason
        // rather than failed.
        if (!account.ok()) {
            GTEST_SKIP() << "vsftpd logs in system accounts only: " << account.whyNot();
        }
        ASSERT_TRUE(authority.ok());
    }

    /// Starts vsftpd; with `tls`, the login and every transfer must use TLS.
    void StartServer(bool tls) {
        VsftpdTestServer::Options options;
        options.account = &account;
        options.home = home.path();
        if (tls) {
            options.certificate = authority.IssueServerCertificate("127.0.0.1");
            ASSERT_FALSE(options.certificate.empty());
        }
        // In a loop, this assignment destroys the previous case's server object, so each case
        // talks to a server with its own TLS setting.
        server = std::make_unique<VsftpdTestServer>(options);
        ASSERT_TRUE(server->running());
        // On a second case the folder already exists, and create_directory then just returns
        // false.
        std::filesystem::create_directory(home / "site");
        // A gid of -1 leaves the group unchanged; only the owner becomes the account, so the
        // logged-in user may write into the folder.
        ASSERT_EQ(::chown((home / "site").c_str(), account.uid(), static_cast<gid_t>(-1)), 0);
    }

    /// The connection's failure, or "(no failure)".
    std::string Failure(const std::string& field, const std::string& password,
                        const std::string& folder) {
        // Returns the first failure reached: an exception's text, or the reason a failed folder
        // change left. The session and connection end with the try block.
        try {
            CInternetSession session("Tidewell test");
            const std::unique_ptr<CFtpConnection> connection =
                session.GetFtpConnection(field, account.name(), password);
            if (!connection->SetCurrentDirectory(folder)) {
                return connection->LastError();
            }
        } catch (const CInternetException& error) {
            return error.what();
        }
        return "(no failure)";
    }

    // Only the top level of site is listed, so a leftover hidden temporary file from an upload
    // would show up here.
    std::set<std::string> SiteNames() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(home / "site")) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    TemporaryDirectory home;
    TestAccount account{home.path()};
    TestCertificateAuthority authority;
    TemporaryDirectory local;
    std::unique_ptr<VsftpdTestServer> server;
};

// A trust scope for the test's authority is needed only for the TLS case.
TEST_F(VsftpdTest, PageReplacesTheLiveOneByteForByteInPlainFtpAndWithExplicitTls) {
    const TrustScope trust(authority.caFile());
    const struct {
        const char* scheme;
        bool tls;
    } cases[] = {{"ftp://", false}, {"", false}, {"ftpes://", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme);
        StartServer(c.tls);
        WriteFile(home / "site/index.htm", "old page");
        // At 300 KiB plus 5 bytes (307,205), the page is not a multiple of a round buffer size.
        const std::string page = EveryByteValue(300 * 1024 + 5);
        WriteFile(local / "index.htm", page);
        std::vector<std::string> notes;
        try {
            CInternetSession session("Tidewell test");
            const std::unique_ptr<CFtpConnection> connection = session.GetFtpConnection(
                c.scheme + server->address(), account.name(), account.password());
            ASSERT_TRUE(connection->SetCurrentDirectory("site")) << connection->LastError();
            ASSERT_TRUE(connection->PutFileAtomically(local / "index.htm", "index.htm", &notes))
                << connection->LastError();
        } catch (const CInternetException& error) {
            FAIL() << error.what();
        }
        // EXPECT_TRUE on == keeps a failure from printing both 300 KiB strings.
        EXPECT_TRUE(ReadFile(home / "site/index.htm") == page);
        // Only the page itself may remain, so no temporary upload file is left beside it.
        EXPECT_EQ(SiteNames(), std::set<std::string>{"index.htm"});
        // vsftpd renames over the live page in one step: no fallback was needed.
        EXPECT_EQ(notes, std::vector<std::string>{});
        EXPECT_NE(server->Log().find("OK UPLOAD"), std::string::npos) << server->Log();
    }
}

TEST_F(VsftpdTest, ListFolderShowsEachFileWithItsSizeAndDeleteFileRemovesOne) {
    const TrustScope trust(authority.caFile());
    // The site folder is removed at the end of each round, so the second round's StartServer
    // starts from an empty folder.
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "explicit TLS" : "plain FTP");
        StartServer(tls);
        WriteFile(home / "site/index.html", std::string(20000, 'x'));
        WriteFile(home / "site/a b #1.html", "12345");
        std::filesystem::create_directory(home / "site/news");
        // The link points outside the site; the listing must report it as a link, not as the
        // folder it leads to.
        std::filesystem::create_symlink("/etc", home / "site/linked");
        try {
            CInternetSession session("Tidewell test");
            const std::unique_ptr<CFtpConnection> connection =
                session.GetFtpConnection((tls ? "ftpes://" : "ftp://") + server->address(),
                                         account.name(), account.password());
            ASSERT_TRUE(connection->SetCurrentDirectory("site")) << connection->LastError();
            std::vector<RemoteEntry> entries;
            ASSERT_TRUE(connection->ListFolder(entries)) << connection->LastError();
            std::map<std::string, std::pair<RemoteEntry::Kind, long long>> listed;
            for (const RemoteEntry& entry : entries) {
                // operator[] gives an empty pair for a missing name, so a file absent from the
                // listing fails the comparison below instead of crashing.
                listed[entry.name] = {entry.kind, entry.size};
            }
            EXPECT_EQ(listed["index.html"], std::make_pair(RemoteEntry::Kind::File, 20000LL));
            EXPECT_EQ(listed["a b #1.html"], std::make_pair(RemoteEntry::Kind::File, 5LL));
            EXPECT_EQ(listed["news"].first, RemoteEntry::Kind::Folder);
            EXPECT_EQ(listed["linked"].first, RemoteEntry::Kind::Link);
            // The name with a space and '#' checks that such names reach the server intact.
            ASSERT_TRUE(connection->DeleteFile("a b #1.html")) << connection->LastError();
        } catch (const CInternetException& error) {
            FAIL() << error.what();
        }
        // The link and the folder survive, and of the files only the deleted one is gone.
        EXPECT_EQ(SiteNames(), (std::set<std::string>{"index.html", "linked", "news"}));
        std::filesystem::remove_all(home / "site");
    }
}

TEST_F(VsftpdTest, FailuresNameTheirCause) {
    const TrustScope trust(authority.caFile());
    StartServer(true);
    const std::string address = server->address();
    EXPECT_EQ(Failure("ftpes://" + address, "wrong password", "site"),
              "Login refused by 127.0.0.1: 530 Login incorrect.");
    EXPECT_EQ(Failure("ftpes://" + address, account.password(), "no such"),
              "Folder \"no such\" not found on the server: 550 Failed to change directory.");
    // A server that demands TLS refuses a plain login; the reason says so.
    const std::string plain = Failure("ftp://" + address, account.password(), "site");
    EXPECT_NE(plain.find("530"), std::string::npos) << plain;
    // The refusal text must not echo the password the user typed.
    EXPECT_EQ(plain.find(account.password()), std::string::npos) << plain;
}

// Here the server offers no TLS at all, so no trust scope is set.
TEST_F(VsftpdTest, ExplicitTlsIsNeverDroppedForAServerWithoutIt) {
    StartServer(false);
    const std::string failure = Failure("ftpes://" + server->address(), account.password(), "site");
    EXPECT_EQ(
        failure.rfind("The server " + server->address() + " does not offer TLS (AUTH TLS)", 0), 0u)
        << failure;
    // The refusal comes before any credentials are sent, so the server never logs a login.
    EXPECT_EQ(server->Log().find("OK LOGIN"), std::string::npos) << server->Log();
}

// Without a TrustScope, the test authority is not trusted. The failure must carry the key's
// sha256// pin, and no login may reach the server.
TEST_F(VsftpdTest, AnUntrustedCertificateStopsBeforeTheLoginAndShowsItsFingerprint) {
    StartServer(true);
    const std::string failure = Failure("ftpes://" + server->address(), account.password(), "site");
    EXPECT_NE(failure.find("sha256//"), std::string::npos) << failure;
    EXPECT_EQ(server->Log().find("OK LOGIN"), std::string::npos) << server->Log();
}

}  // namespace
}  // namespace transfer_test
