// FTP over TLS against a real TLS server on 127.0.0.1 with certificates made for the test.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <sys/stat.h>

#include <cstdio>

#include "support/environment_scope.h"
#include "support/test_certificates.h"
#include "tests/transfer/ftp_server_fixture.h"
#include "tests/transfer/trust_scope.h"
#include "transfer/pinned_keys.h"
#include "transfer/sha256_text.h"
#include "transfer/transfer_trust.h"

namespace transfer_test {
namespace {

/// "sha256//..." of the public key of the certificate in the PEM file, computed apart from the
/// code under test.
std::string PublicKeyPinOf(const std::string& pemFile) {
    // Returns an empty string when the file cannot be opened or holds no PEM certificate.
    std::FILE* file = std::fopen(pemFile.c_str(), "r");
    if (file == nullptr) {
        return "";
    }
    X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    if (certificate == nullptr) {
        return "";
    }
    unsigned char* encoded = nullptr;
    // Hashes the DER SubjectPublicKeyInfo, not the whole certificate, so two certificates with the
    // same key share a pin. i2d_PUBKEY allocates the buffer, which is why OPENSSL_free follows.
    // X509_get0_pubkey does not pass ownership, so only the certificate itself is freed.
    const int length = i2d_PUBKEY(X509_get0_pubkey(certificate), &encoded);
    std::string pin = "sha256//" + Sha256Base64(encoded, static_cast<std::size_t>(length), true);
    OPENSSL_free(encoded);
    X509_free(certificate);
    return pin;
}

class FtpsTest : public FtpServerTest {
protected:
    // A fatal failure in SetUp skips the test body, so no test runs without a working authority.
    void SetUp() override { ASSERT_TRUE(authority.ok()); }

    /// Starts a TLS server ("explicit" or "implicit") with the certificate in `pemFile`.
    void StartTlsServer(const std::string& mode, const std::string& pemFile,
                        std::vector<std::string> options = {}) {
        ASSERT_FALSE(pemFile.empty());
        // The caller's options come first. --log-commands makes the server log each command, which
        // CountEvents("COMMAND ...") relies on.
        options.insert(options.end(), {"--tls", mode, "--certificate", pemFile, "--log-commands"});
        StartServer(options);
    }

    std::string Field(const std::string& scheme) const {
        return scheme + "://" + server->address();
    }

    /// Connects through `session` and returns the failure; fails the test when it connects.
    CInternetException ConnectionFailure(CInternetSession& session, const std::string& field) {
        // Returns the caught exception by value. When the login succeeds instead, it records a
        // failure and returns an exception with code 0 and empty text.
        try {
            session.GetFtpConnection(field, kUser, kPassword);
        } catch (const CInternetException& error) {
            return error;
        }
        ADD_FAILURE() << "connected to " << field;
        return CInternetException(0, "");
    }

    // Issues the server certificates; its caFile() is what a TrustScope makes trusted.
    TestCertificateAuthority authority;
    /// The user's pinned keys file is read from here, never from the developer's own.
    TemporaryDirectory config;
    // Declared after `config`, so the directory exists before the variable points at it, since
    // members are built in declaration order. The pinned-keys and verified-servers files therefore
    // land in `config`, and the expected messages build their paths from it too.
    EnvironmentVariableScope configScope{"XDG_CONFIG_HOME", config.path().c_str()};
};

// Pairs the scheme in the server field with the server's TLS mode.
struct TlsMode {
    const char* scheme;
    const char* serverMode;
};

class FtpsUploadTest : public FtpsTest, public testing::WithParamInterface<TlsMode> {};

TEST_P(FtpsUploadTest, PageArrivesByteForByteOverTlsWithTheLoginInsideIt) {
    // Makes the authority's root trusted for the rest of the test, so its certificate passes the
    // trust-store check.
    const TrustScope trust(authority.caFile());
    StartTlsServer(GetParam().serverMode, authority.IssueServerCertificate("127.0.0.1"));
    WriteFile(RemotePath("index.htm"), "old page");
    CInternetSession session("Tidewell test");
    std::unique_ptr<CFtpConnection> connection;
    try {
        connection = session.GetFtpConnection(Field(GetParam().scheme), kUser, kPassword);
    } catch (const CInternetException& error) {
        FAIL() << error.what();
    }
    ASSERT_TRUE(connection->SetCurrentDirectory(kFolder)) << connection->LastError();
    // A little over 200 KiB, not a whole number of KiB.
    const std::string page = EveryByteValue(200 * 1024 + 3);
    std::vector<std::string> notes;
    ASSERT_TRUE(connection->PutFileAtomically(LocalFile("index.htm", page), "index.htm", &notes))
        << connection->LastError();
    // Comparing with == inside EXPECT_TRUE avoids printing two 200 KiB strings when they differ.
    EXPECT_TRUE(ReadFile(RemotePath("index.htm")) == page);
    EXPECT_EQ(RemoteNames(), std::set<std::string>{"index.htm"});
    EXPECT_EQ(notes, std::vector<std::string>{});
    // The data connection is private too, and the server saw the login only inside TLS:
    // implicit TLS starts before the greeting, explicit TLS with AUTH before USER.
    EXPECT_EQ(CountEvents("COMMAND PROT"), 1);
    std::vector<std::string> commands;
    for (const std::string& line : server->Events()) {
        if (line.rfind("COMMAND ", 0) == 0) {
            // Drops the 8-character "COMMAND " prefix, leaving names such as "AUTH".
            commands.push_back(line.substr(8));
        }
    }
    ASSERT_GE(commands.size(), 2u);
    // Explicit TLS must send AUTH before anything else; implicit TLS never sends it.
    if (std::string(GetParam().serverMode) == "explicit") {
        EXPECT_EQ(commands[0], "AUTH");
    } else {
        EXPECT_EQ(CountEvents("COMMAND AUTH"), 0);
    }
}

// The generator names each instance after its scheme, "ftpes" or "ftps".
INSTANTIATE_TEST_SUITE_P(Schemes, FtpsUploadTest,
                         testing::Values(TlsMode{"ftpes", "explicit"}, TlsMode{"ftps", "implicit"}),
                         [](const testing::TestParamInfo<TlsMode>& info) {
                             return std::string(info.param.scheme);
                         });

// Each case starts a fresh TLS server and session. The exact message is checked, together with the
// refusal's details and the absence of USER and PASS.
TEST_F(FtpsTest, UntrustedCertificatesFailWithTheirKeyFingerprintBeforeTheLogin) {
    const struct {
        const char* name;
        std::string certificate;
        bool trustAuthority;
        const char* problem;
    } cases[] = {
        {"SelfSigned", authority.IssueServerCertificate("127.0.0.1", true), true,
         "self-signed certificate"},
        {"AuthorityNotTrusted", authority.IssueServerCertificate("127.0.0.1"), false,
         "unable to get local issuer certificate"},
        {"IssuedForAnotherHost", authority.IssueServerCertificate("other.example"), true,
         "matches target host name '127.0.0.1'"},
    };
    // Trusted in the AuthorityNotTrusted case, so the trust store holds nothing that vouches for
    // the server.
    TestCertificateAuthority strangers;  // an authority that vouches for none of these
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TrustScope trust(c.trustAuthority ? authority.caFile() : strangers.caFile());
        StartTlsServer("explicit", c.certificate);
        CInternetSession session("Tidewell test");
        const CInternetException failure = ConnectionFailure(session, Field("ftpes"));
        const std::string pin = PublicKeyPinOf(c.certificate);
        const std::string reason = failure.what();
        // The part in parentheses is the TLS library's own verification text, copied from the
        // reason itself. Only the text around it is pinned exactly, and the next check looks for
        // the case's problem words inside it.
        EXPECT_EQ(reason,
                  "The certificate of " + server->address() + " is not trusted (" +
                      reason.substr(reason.find('(') + 1, reason.find(')') - reason.find('(') - 1) +
                      "); the SHA-256 of its public key is " + pin +
                      "; to trust it, add the line \"ftpes://" + server->address() + " " + pin +
                      "\" to " + (config / "tidewell/pinned-keys"));
        EXPECT_NE(reason.find(c.problem), std::string::npos) << reason;
        ASSERT_TRUE(failure.refusedPeer().has_value());
        EXPECT_EQ(failure.refusedPeer()->kind, UntrustedPeer::Kind::kCertificate);
        EXPECT_FALSE(failure.refusedPeer()->changed);
        EXPECT_EQ(failure.refusedPeer()->fingerprint, pin);
        // For a certificate, the entry to add to the pinned keys is the same "sha256//..." pin as
        // the fingerprint.
        EXPECT_EQ(failure.refusedPeer()->trustEntry, pin);
        EXPECT_EQ(failure.refusedPeer()->server, "ftpes://" + server->address());
        EXPECT_EQ(CountEvents("COMMAND USER"), 0);
        EXPECT_EQ(CountEvents("COMMAND PASS"), 0);
    }
}

// No TrustScope at first, so the self-signed certificate is refused. Pinning the key the refusal
// reported then lets the same session log in and upload.
TEST_F(FtpsTest, PinnedKeyIsTheOnlyKeyAcceptedForTheServer) {
    const std::string first = authority.IssueServerCertificate("127.0.0.1", true);
    StartTlsServer("implicit", first);
    CInternetSession session("Tidewell test");
    const CInternetException refused = ConnectionFailure(session, Field("ftps"));
    ASSERT_TRUE(refused.refusedPeer().has_value());

    // The user trusts the key the refusal showed.
    session.SetPinnedPublicKey(refused.refusedPeer()->trustEntry);
    std::unique_ptr<CFtpConnection> connection;
    try {
        connection = session.GetFtpConnection(Field("ftps"), kUser, kPassword);
    } catch (const CInternetException& error) {
        FAIL() << error.what();
    }
    ASSERT_TRUE(connection->SetCurrentDirectory(kFolder)) << connection->LastError();
    ASSERT_TRUE(connection->PutFileAtomically(LocalFile("index.htm", "pinned"), "index.htm"))
        << connection->LastError();
    EXPECT_EQ(ReadFile(RemotePath("index.htm")), "pinned");

    // Another key at the same server is refused, even one that the trust store vouches for.
    const TrustScope trust(authority.caFile());
    // Comes from a second issue, so its key differs from the pinned one, which is what makes the
    // later refusal a "changed" key.
    const std::string second = authority.IssueServerCertificate("127.0.0.1");
    StartTlsServer("implicit", second);
    const CInternetException changed = ConnectionFailure(session, Field("ftps"));
    ASSERT_TRUE(changed.refusedPeer().has_value());
    EXPECT_TRUE(changed.refusedPeer()->changed);
    EXPECT_EQ(changed.refusedPeer()->fingerprint, PublicKeyPinOf(second));
    EXPECT_EQ(std::string(changed.what()),
              "The certificate of " + server->address() +
                  " has changed: the SHA-256 of its public key is now " + PublicKeyPinOf(second) +
                  ", not the pinned key; the connection was refused (the server may be an "
                  "impostor)");
    // Counts only the second server's log, because StartServer replaced `server`.
    EXPECT_EQ(CountEvents("COMMAND USER"), 0);
}

// The first, trusted login records the server and its pin in verified-servers. A later connection
// that the trust store no longer vouches for is then reported as changed, not as a first meeting.
TEST_F(FtpsTest, AServerThatPassedTheTrustStoreBeforeAndNowFailsItHasChanged) {
    const std::string certificate = authority.IssueServerCertificate("127.0.0.1");
    StartTlsServer("explicit", certificate);
    {
        const TrustScope trust(authority.caFile());
        CInternetSession session("Tidewell test");
        try {
            session.GetFtpConnection(Field("ftpes"), kUser, kPassword);
        } catch (const CInternetException& error) {
            FAIL() << error.what();
        }
        // One line per verified server: the field, a space, then the pin.
        EXPECT_EQ(ReadFile(config / "tidewell/verified-servers"),
                  Field("ftpes") + " " + PublicKeyPinOf(certificate) + "\n");
    }
    // The same server no longer passes the check: no first meeting to trust, a changed one.
    TestCertificateAuthority strangers;
    const TrustScope trust(strangers.caFile());
    CInternetSession session("Tidewell test");
    const CInternetException refused = ConnectionFailure(session, Field("ftpes"));
    ASSERT_TRUE(refused.refusedPeer().has_value()) << refused.what();
    EXPECT_TRUE(refused.refusedPeer()->changed);
    const std::string reason = refused.what();
    EXPECT_EQ(reason.rfind("The certificate of " + server->address() +
                               " has changed: it passed the trust store's check before",
                           0),
              0u)
        << reason;
    // The same server keeps running, so its log includes the first login. A count of 1 shows that
    // the refused attempt never sent PASS.
    EXPECT_EQ(CountEvents("COMMAND PASS"), 1);  // the first, verified login only
}

TEST_F(FtpsTest, APinInTheUsersOwnFileIsUsedAndOneOthersMayChangeIsIgnored) {
    const std::string certificate = authority.IssueServerCertificate("127.0.0.1", true);
    StartTlsServer("explicit", certificate);
    const std::string pins = config / "tidewell/pinned-keys";
    // AddPinnedKey returns an empty text on success. The certificate is self-signed, so only the
    // pin can make it accepted.
    ASSERT_EQ(AddPinnedKey(Field("ftpes"), PublicKeyPinOf(certificate)), "");
    ::chmod(pins.c_str(), 0660);
    CInternetSession session("Tidewell test");
    // With the file writable by its group, the pins are ignored and the self-signed certificate is
    // refused, with a note that names the file.
    const std::string ignored = ConnectionFailure(session, Field("ftpes")).what();
    EXPECT_NE(ignored.find("(the pinned keys in " + pins + " are ignored: others may change"),
              std::string::npos)
        << ignored;
    EXPECT_EQ(CountEvents("COMMAND USER"), 0);

    ::chmod(pins.c_str(), 0600);
    std::unique_ptr<CFtpConnection> connection;
    // The same session is reused after the mode is set back to 0600, and the pin is now honoured
    // on this connection.
    try {
        connection = session.GetFtpConnection(Field("ftpes"), kUser, kPassword);
    } catch (const CInternetException& error) {
        FAIL() << error.what();
    }
    ASSERT_TRUE(connection->SetCurrentDirectory(kFolder)) << connection->LastError();
    ASSERT_TRUE(connection->PutFileAtomically(LocalFile("index.htm", "pinned"), "index.htm"))
        << connection->LastError();
    EXPECT_EQ(ReadFile(RemotePath("index.htm")), "pinned");
}

// The server has no --tls, so it answers AUTH with 500. The client must stop there, and since no
// certificate was involved, there is no refused peer.
TEST_F(FtpsTest, ExplicitTlsToAServerWithoutTlsStopsBeforeTheLogin) {
    StartServer({"--log-commands"});
    CInternetSession session("Tidewell test");
    const CInternetException failure = ConnectionFailure(session, Field("ftpes"));
    EXPECT_EQ(std::string(failure.what())
                  .rfind("The server " + server->address() +
                             " does not offer TLS (AUTH TLS), so the "
                             "login was not sent: 500 ",
                         0),
              0u)
        << failure.what();
    EXPECT_FALSE(failure.refusedPeer().has_value());
    // At least one AUTH is required, but more are allowed.
    EXPECT_GE(CountEvents("COMMAND AUTH"), 1);
    EXPECT_EQ(CountEvents("COMMAND USER"), 0);
    EXPECT_EQ(CountEvents("COMMAND PASS"), 0);
}

TEST_F(FtpsTest, DataConnectionsAreOpenedByTheClientEvenWhenActiveModeIsAsked) {
    // Active mode cannot carry TLS through this transfer library, nor through routers that
    // would have to read the encrypted PORT command: FTPS uses passive mode from the start.
    const TrustScope trust(authority.caFile());
    // With "--active refuse" the server turns down active data connections, so a successful upload
    // shows the client opened them itself.
    StartTlsServer("explicit", authority.IssueServerCertificate("127.0.0.1"),
                   {"--active", "refuse"});
    CInternetSession session("Tidewell test");
    std::unique_ptr<CFtpConnection> connection;
    try {
        // The final false asks for active mode, which the client must override for FTPS.
        connection = session.GetFtpConnection(Field("ftpes"), kUser, kPassword, 0, false);
    } catch (const CInternetException& error) {
        FAIL() << error.what();
    }
    ASSERT_TRUE(connection->SetCurrentDirectory(kFolder)) << connection->LastError();
    std::vector<std::string> notes;
    // 70000 bytes, more than 64 KiB.
    const std::string page = EveryByteValue(70000);
    ASSERT_TRUE(connection->PutFileAtomically(LocalFile("index.htm", page), "index.htm", &notes))
        << connection->LastError();
    EXPECT_TRUE(ReadFile(RemotePath("index.htm")) == page);
    EXPECT_EQ(notes, std::vector<std::string>{});
    // Neither PORT nor EPRT may have been sent.
    EXPECT_EQ(CountEvents("COMMAND PORT") + CountEvents("COMMAND EPRT"), 0);
}

}  // namespace
}  // namespace transfer_test
