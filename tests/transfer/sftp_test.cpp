// SFTP against OpenSSH's sshd on 127.0.0.1, with HOME in a temporary folder so that the user's
// own ~/.ssh is never read or written.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "support/run_program.h"

#include "support/sftp_test_server.h"
#include "support/ssh_key_home.h"
#include "tests/transfer/ftp_server_fixture.h"
#include "transfer/ssh_host_key_check.h"

namespace transfer_test {
namespace {

// Each test gets a temporary HOME holding the SSH key (home), a local folder for the file to
// upload (local), and its own sshd (server); SetUp stops the test at once when home could not be
// prepared.
class SftpTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.ok()); }

    /// Starts sshd that takes the user's key (and the account's password, when given).
    void StartServer(const TestAccount* passwordAccount = nullptr,
                     const std::string& hostKey = "") {
        SftpTestServer::Options options = home.ServerOptions();
        options.passwordAccount = passwordAccount;
        options.hostKey = hostKey;
        server = std::make_unique<SftpTestServer>(options);
        ASSERT_TRUE(server->running());
        // The tests upload into "site" below the server's home, so the folder is made on every
        // start.
        server->MakeFolder("site");
    }

    // Without this entry in home's known_hosts the login is refused as an unknown host, as
    // UnknownHostKeyIsRefusedWithItsFingerprintUntilTrusted shows.
    void TrustServer() { home.Trust(*server); }

    // A fresh session is used for each login; a refused login becomes a recorded failure and a
    // null pointer, so callers ASSERT on the result before using it.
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
        // This is reached only after a failure has been recorded; the empty exception just gives
        // the function something to return.
        return CInternetException(0, "");
    }

    // Lists only the names directly inside site, so a left-over temporary upload or set-aside old
    // page would show up as an extra name.
    std::set<std::string> SiteNames() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(server->home() + "/site")) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Every call overwrites the same local index.htm, so each upload sends exactly the content it
    // was given.
    std::string LocalFile(const std::string& content) {
        WriteFile(local / "index.htm", content);
        return local / "index.htm";
    }

    // Only the key files count: no agent of the developer's session takes part.
    SshKeyHome home;
    // Holds the local copy that PutFileAtomically sends.
    TemporaryDirectory local;
    // Replaced when a test restarts the server with other options.
    std::unique_ptr<SftpTestServer> server;
};

TEST_F(SftpTest, KeyLoginReplacesThePageByteForByteInRelativeAndAbsoluteFolders) {
    StartServer();
    TrustServer();
    WriteFile(server->home() + "/site/index.htm", "old page");
    const std::unique_ptr<CFtpConnection> connection = Connect(CurrentUserName(), "");
    ASSERT_TRUE(connection);
    // The cases cover a large page of an uneven size, a small one and an empty file; the absolute
    // case starts from the server's home path instead of the login folder.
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
        // The same connection stays open across cases, so each case replaces the page written by
        // the case before it.
        ASSERT_TRUE(connection->SetCurrentDirectory(c.folder)) << connection->LastError();
        const std::string page = EveryByteValue(c.size);
        std::vector<std::string> notes;
        ASSERT_TRUE(connection->PutFileAtomically(LocalFile(page), "index.htm", &notes))
            << connection->LastError();
        // Comparing with == inside EXPECT_TRUE means a failure reports only the expression, not
        // the whole page.
        EXPECT_TRUE(ReadFile(server->home() + "/site/index.htm") == page);
        // Only the page remains, so the temporary upload name was renamed over it and not left
        // beside it.
        EXPECT_EQ(SiteNames(), std::set<std::string>{"index.htm"});
        // The protocol's own rename refuses an existing target on OpenSSH's server; its
        // one-step rename replaces the page, and the server reports the size of the upload.
        EXPECT_EQ(notes, std::vector<std::string>{
                             "\"index.htm\" was replaced in one step (posix-rename@openssh.com)"});
    }
}

TEST_F(SftpTest, AReaderNeverFindsThePageMissingOrPartWrittenDuringUpdates) {
    StartServer();
    TrustServer();
    const std::string live = server->home() + "/site/index.htm";
    // Each version is whole when its last line names it; versions differ in size.
    const auto version = [](int number) {
        return std::string(1000 + 37 * static_cast<std::size_t>(number), 'x') + "\nversion " +
               std::to_string(number) + "\n";
    };
    WriteFile(live, version(0));
    const std::unique_ptr<CFtpConnection> connection = Connect(CurrentUserName(), "");
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->SetCurrentDirectory("site")) << connection->LastError();

    // done and reads are shared with the reader thread as atomics; faults is written only by the
    // reader and read only after join, so it needs no lock.
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::vector<std::string> faults;
    std::thread reader([&] {
        while (!done) {
            // Each pass opens the live page anew, so it sees whatever file the path names at that
            // moment.
            std::ifstream in(live, std::ios::binary);
            // A failed open is counted as the page being missing at that moment.
            if (!in) {
                faults.push_back("the page is missing");
                continue;
            }
            const std::string text{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
            // The number is parsed after the 9 characters of "\nversion "; a page with no such
            // line gets -1.
            const std::size_t line = text.rfind("\nversion ");
            const int number = line == std::string::npos ? -1 : std::atoi(text.c_str() + line + 9);
            // A page is whole only when it equals, byte for byte, the version its last line names;
            // a page cut inside the x's or inside its last line fails this check.
            if (number < 0 || text != version(number)) {
                faults.push_back("a page of " + std::to_string(text.size()) +
                                 " bytes is not whole");
            }
            ++reads;
        }
    });
    // Every one of the 100 updates has a different length, so a partly written page cannot match
    // any version.
    for (int number = 1; number <= 100; ++number) {
        std::vector<std::string> notes;
        if (!connection->PutFileAtomically(LocalFile(version(number)), "index.htm", &notes)) {
            ADD_FAILURE() << "update " << number << ": " << connection->LastError();
            break;
        }
    }
    // The reader stops only after the last upload, and join makes faults safe to read here.
    done = true;
    reader.join();
    EXPECT_EQ(faults.size(), 0u) << (faults.empty() ? "" : faults.front());
    // At least one read happened, so the absence of faults is not an empty result.
    EXPECT_GT(reads, 0);
    EXPECT_TRUE(ReadFile(live) == version(100));
    EXPECT_EQ(SiteNames(), std::set<std::string>{"index.htm"});
}

TEST_F(SftpTest, ServersWithoutTheOneStepRenameOrThatRefuseIt) {
    struct Case {
        const char* name;
        bool withoutExtensions;
        bool refusesPosixRename;
        /// The outcome: the reason of the refused upload, or empty when the page is replaced.
        std::string refusal;
        std::vector<std::string> notes;
    };
    // In the first case the plain protocol rename refuses an existing target, so the old page is
    // renamed aside, the new file moved into place and the old one deleted, each step reported in
    // notes; in the second the one-step rename is offered but refused, so the upload fails with
    // the server's message and the old page stays.
    const Case cases[] = {
        {"the server offers no extension: the old page goes aside first",
         true,
         false,
         "",
         {"\"index.htm\" cannot be replaced in one step (the server does not offer "
          "posix-rename@openssh.com); it is renamed the protocol's own way",
          "The server refuses to rename over an existing file; the old \"index.htm\" "
          "was renamed to \".index.htm.tidewell-old\", the new file renamed into its place, and "
          "the old file deleted"}},
        {"the server offers the one-step rename but refuses it",
         false,
         true,
         "The server refused to replace \"index.htm\" with the uploaded copy: Permission denied",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SftpTestServer::Options options = home.ServerOptions();
        options.withoutExtensions = c.withoutExtensions;
        options.refusesPosixRename = c.refusesPosixRename;
        // Each case starts its own server with its options, which replaces the server of the
        // previous case.
        server = std::make_unique<SftpTestServer>(options);
        ASSERT_TRUE(server->running());
        server->MakeFolder("site");
        // Trust is written after each start because every case has a new server.
        TrustServer();
        WriteFile(server->home() + "/site/index.htm", "old page");
        const std::unique_ptr<CFtpConnection> connection = Connect(CurrentUserName(), "");
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->SetCurrentDirectory("site")) << connection->LastError();
        std::vector<std::string> notes;
        const bool replaced =
            connection->PutFileAtomically(LocalFile("new page"), "index.htm", &notes);
        EXPECT_EQ(connection->LastError(), c.refusal);
        // The return value matches LastError: the upload succeeds exactly when no refusal is
        // reported.
        EXPECT_EQ(replaced, c.refusal.empty());
        EXPECT_EQ(ReadFile(server->home() + "/site/index.htm"),
                  c.refusal.empty() ? "new page" : "old page");
        EXPECT_EQ(notes, c.notes);
        // Neither the upload nor the page aside is left behind.
        EXPECT_EQ(SiteNames(), std::set<std::string>{"index.htm"});
    }
}

TEST_F(SftpTest, TheOneStepRenameSessionRefusesAKeyTheUploadWouldRefuse) {
    StartServer();
    // This key belongs to no server and supplies the wrong known_hosts entry for the first case.
    TemporaryDirectory keys;
    ASSERT_TRUE(MakeSshKey(keys / "other_key"));
    const std::string name = "[127.0.0.1]:" + std::to_string(server->port());
    const struct {
        const char* name;
        std::string knownHostsAfterLogin;
        std::string reason;
    } cases[] = {
        {"another key for the server", name + " " + PublicSshKey(keys / "other_key") + "\n",
         "The SSH host key of 127.0.0.1:" + std::to_string(server->port()) +
             " has changed: the server now shows ssh-ed25519 " + server->HostKeyFingerprint() +
             ", but " + (home / ".ssh/known_hosts") +
             ":1 holds another ssh-ed25519 key for it; the connection was refused (the server "
             "may be an impostor)"},
        {"no key for the server", "",
         "The SSH host key of 127.0.0.1:" + std::to_string(server->port()) +
             " is not known: the server shows ssh-ed25519 " + server->HostKeyFingerprint() +
             ", which " + (home / ".ssh/known_hosts") + " does not hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Trust is restored at the start of each case, since the previous case rewrote
        // known_hosts.
        TrustServer();
        WriteFile(server->home() + "/site/index.htm", "old page");
        // The first session logs in while known_hosts still holds the server's real key.
        const std::unique_ptr<CFtpConnection> connection = Connect(CurrentUserName(), "");
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->SetCurrentDirectory("site")) << connection->LastError();
        // known_hosts changes between the login and the replacement: the second session is
        // judged by what it says then, as a new connection would be.
        WriteFile(home / ".ssh/known_hosts", c.knownHostsAfterLogin);
        std::vector<std::string> notes;
        EXPECT_FALSE(connection->PutFileAtomically(LocalFile("new page"), "index.htm", &notes));
        EXPECT_EQ(connection->LastError(), c.reason);
        // Neither the page nor the folder listing changes when the second session is refused.
        EXPECT_EQ(ReadFile(server->home() + "/site/index.htm"), "old page");
        EXPECT_EQ(SiteNames(), std::set<std::string>{"index.htm"});
    }
}

TEST_F(SftpTest, CreateDirectoriesMakesNestedFoldersBelowTheCurrentOne) {
    StartServer();
    TrustServer();
    std::filesystem::create_directory(server->home() + "/site/news");
    WriteFile(server->home() + "/site/news/kept.html", "kept");
    const std::unique_ptr<CFtpConnection> connection = Connect(CurrentUserName(), "");
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->SetCurrentDirectory("site")) << connection->LastError();
    // Two levels are made in one call: "news" already exists, and "2026 june" contains a space;
    // both are relative to the current folder, site.
    ASSERT_TRUE(connection->CreateDirectories("news/2026 june")) << connection->LastError();
    // A relative folder here is resolved from the login folder, not from the folder set before, so
    // the path repeats "site".
    ASSERT_TRUE(connection->SetCurrentDirectory("site/news/2026 june")) << connection->LastError();
    // The notes argument can be left out when the caller does not need the report.
    ASSERT_TRUE(connection->PutFileAtomically(LocalFile("page"), "index.htm"))
        << connection->LastError();
    EXPECT_EQ(ReadFile(server->home() + "/site/news/2026 june/index.htm"), "page");
    // The existing file in the existing folder is still there, so making the nested folders did
    // not replace "news".
    EXPECT_EQ(ReadFile(server->home() + "/site/news/kept.html"), "kept");
}

TEST_F(SftpTest, PasswordLoginUploadsAsTheAccount) {
    TestAccount account;
    // When no account for a password login can be set up, the test is skipped rather than failed.
    if (!account.ok()) {
        GTEST_SKIP() << "no test account for a password login: " << account.whyNot();
    }
    // With the account given, the server accepts its password as well as the user's key.
    StartServer(&account);
    TrustServer();
    const std::unique_ptr<CFtpConnection> connection = Connect(account.name(), account.password());
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->SetCurrentDirectory("site")) << connection->LastError();
    WriteFile(server->home() + "/site/index.htm", "old page");
    const std::string page = EveryByteValue(70000);
    std::vector<std::string> notes;
    ASSERT_TRUE(connection->PutFileAtomically(LocalFile(page), "index.htm", &notes))
        << connection->LastError();
    EXPECT_TRUE(ReadFile(server->home() + "/site/index.htm") == page);
    // The one-step rename's own session logged in with the password too.
    EXPECT_EQ(notes, std::vector<std::string>{
                         "\"index.htm\" was replaced in one step (posix-rename@openssh.com)"});

    // A wrong password is refused with only the server's address in the message.
    const CInternetException refused = ConnectionFailure(account.name(), "wrong password");
    EXPECT_EQ(std::string(refused.what()), "Login refused by 127.0.0.1");
}

TEST_F(SftpTest, UnknownHostKeyIsRefusedWithItsFingerprintUntilTrusted) {
    StartServer();
    // No TrustServer here, so known_hosts holds nothing for this server.
    const CInternetException refused = ConnectionFailure(CurrentUserName(), "");
    const std::string knownHosts = home / ".ssh/known_hosts";
    EXPECT_EQ(std::string(refused.what()),
              "The SSH host key of 127.0.0.1:" + std::to_string(server->port()) +
                  " is not known: the server shows ssh-ed25519 " + server->HostKeyFingerprint() +
                  ", which " + knownHosts + " does not hold");
    // The exception carries the refused peer, so a caller can show its fingerprint and offer to
    // trust it.
    ASSERT_TRUE(refused.refusedPeer().has_value());
    const UntrustedPeer& peer = *refused.refusedPeer();
    EXPECT_EQ(peer.kind, UntrustedPeer::Kind::kSshHostKey);
    EXPECT_FALSE(peer.changed);
    EXPECT_EQ(peer.fingerprint, server->HostKeyFingerprint());
    // trustEntry is exactly the line that trusting the server writes into known_hosts.
    EXPECT_EQ(peer.trustEntry, server->KnownHostsLine());
    EXPECT_EQ(peer.server, server->address());
    // The refused login wrote nothing into the site folder.
    EXPECT_EQ(SiteNames(), std::set<std::string>{});

    // Trusting it as the window does lets the next login through.
    ASSERT_EQ(AddKnownHost(knownHosts, peer.trustEntry), "");
    // After the add, known_hosts is readable and writable by its owner only.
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
    // The second server uses a newly made host key instead of the first server's key.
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
                  ", but " + (home / ".ssh/known_hosts") +
                  ":1 holds another ssh-ed25519 key for it; the connection was refused (the server "
                  "may be an impostor)");
}

/// A server with an Ed25519 and an ECDSA host key, and keys of other hosts, for the checks of
/// known_hosts files as OpenSSH writes them: plain or hashed, several types, revoked keys.
class SftpHostKeyTest : public SftpTest {
protected:
    // Two Ed25519 and two ECDSA keys are made; the "host_" keys serve as the server's host keys
    // and the "other_" keys as keys of other hosts or of an impostor.
    void SetUp() override {
        SftpTest::SetUp();
        for (const char* name : {"host_ed25519", "other_ed25519"}) {
            ASSERT_TRUE(MakeSshKey(keys / name, "ed25519"));
        }
        for (const char* name : {"host_ecdsa", "other_ecdsa"}) {
            ASSERT_TRUE(MakeSshKey(keys / name, "ecdsa"));
        }
    }

    /// Starts the server with the given host keys (names of keys in `keys`).
    void StartWithHostKeys(const std::string& first, const std::vector<std::string>& more) {
        SftpTestServer::Options options = home.ServerOptions();
        options.hostKey = keys / first;
        for (const std::string& name : more) {
            options.moreHostKeys.push_back(keys / name);
        }
        // Unlike StartServer, this makes no site folder, since these tests only log in.
        server = std::make_unique<SftpTestServer>(options);
        ASSERT_TRUE(server->running());
    }

    // This is the bracketed form OpenSSH uses for a host on a port other than 22.
    std::string Name() const { return "[127.0.0.1]:" + std::to_string(server->port()); }
    std::string Key(const std::string& name) const { return PublicSshKey(keys / name); }
    std::string KnownHosts() const { return home / ".ssh/known_hosts"; }

    /// Writes known_hosts, hashing its names with ssh-keygen when `hashed`.
    void WriteKnownHosts(const std::string& text, bool hashed) {
        WriteFile(KnownHosts(), text);
        if (hashed) {
            std::string output;
            // ssh-keygen -H hashes the host names in place and keeps the unhashed file as ".old",
            // which is removed; the address must then no longer appear in clear text.
            ASSERT_EQ(RunProgram({"/usr/bin/ssh-keygen", "-q", "-H", "-f", KnownHosts()}, &output),
                      0)
                << output;
            std::filesystem::remove(KnownHosts() + ".old");
            ASSERT_EQ(ReadFile(KnownHosts()).find("127.0.0.1"), std::string::npos);
        }
    }

    TemporaryDirectory keys;
};

TEST_F(SftpHostKeyTest, KnownHostsEntriesOfEveryTypeDecideAsOpenSshDoes) {
    StartWithHostKeys("host_ed25519", {"host_ecdsa"});
    struct Case {
        const char* name;
        std::string knownHosts;
        bool hashed;
        const char* outcome;  // "connects", "changed", "revoked" or "unknown"
        int line;             // the line a changed or revoked key names
    };
    // The trailing space separates this host name from the key that follows it.
    const std::string other = "other.example.org ";
    // A key of another type than the server's, listed under the server's name, counts as changed;
    // a negated pattern keeps the host out of a wildcard line; an @revoked line wins whether it
    // comes before or after a matching key line; an @cert-authority line never counts as a host
    // key.
    const Case cases[] = {
        {"the host's Ed25519 key after another host's ECDSA key",
         other + Key("other_ecdsa") + "\n" + Name() + " " + Key("host_ed25519") + "\n", false,
         "connects", 0},
        {"hashed: the host's Ed25519 key after another host's ECDSA key",
         other + Key("other_ecdsa") + "\n" + Name() + " " + Key("host_ed25519") + "\n", true,
         "connects", 0},
        {"the host's ECDSA key only", Name() + " " + Key("host_ecdsa") + "\n", true, "connects", 0},
        {"a pattern list and a wildcard",
         "# comment\n\nnothing.example,[127.0.0.1]:* " + Key("host_ed25519") + "\n", false,
         "connects", 0},
        {"hashed: another ECDSA key for the host",
         other + Key("host_ed25519") + "\n" + Name() + " " + Key("other_ecdsa") + "\n", true,
         "changed", 2},
        {"another Ed25519 key for the host", Name() + " " + Key("other_ed25519") + "\n", false,
         "changed", 1},
        {"a negated pattern keeps the host out of a wildcard entry",
         "!" + Name() + ",* " + Key("other_ed25519") + "\n", false, "unknown", 0},
        {"the host's key revoked",
         Name() + " " + Key("host_ed25519") + "\n@revoked * " + Key("host_ed25519") + "\n", false,
         "revoked", 2},
        {"the host's key revoked by its name",
         "@revoked " + Name() + " " + Key("host_ed25519") + "\n" + Name() + " " +
             Key("host_ed25519") + "\n",
         false, "revoked", 1},
        {"a certificate authority is not a host key",
         "@cert-authority " + Name() + " " + Key("host_ed25519") + "\n", false, "unknown", 0},
        {"another host only", other + Key("other_ecdsa") + "\n", true, "unknown", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteKnownHosts(c.knownHosts, c.hashed);
        // The file as written, hashed or not, is kept so that a refused trust can be shown to
        // leave it untouched.
        const std::string before = ReadFile(KnownHosts());
        CInternetSession session("Tidewell test");
        try {
            session.GetFtpConnection(server->address(), CurrentUserName(), "");
            // Connecting is right only when the case expects "connects"; continue skips the
            // refusal checks.
            EXPECT_STREQ(c.outcome, "connects");
            continue;
        } catch (const CInternetException& error) {
            const std::string reason = error.what();
            ASSERT_NE(std::string(c.outcome), "connects") << reason;
            ASSERT_TRUE(error.refusedPeer().has_value()) << reason;
            const UntrustedPeer& peer = *error.refusedPeer();
            const std::string outcome(c.outcome);
            // changed is set for revoked keys as well as for changed ones; only an unknown host
            // has it false.
            EXPECT_EQ(peer.changed, outcome != "unknown") << reason;
            EXPECT_EQ(peer.revoked, outcome == "revoked") << reason;
            const std::string says = outcome == "unknown"   ? " is not known"
                                     : outcome == "changed" ? " has changed"
                                                            : " is revoked";
            EXPECT_NE(reason.find(says), std::string::npos) << reason;
            // Only changed and revoked keys name a line, which the message gives as the file path,
            // a colon and the line number.
            if (c.line > 0) {
                EXPECT_NE(reason.find(KnownHosts() + ":" + std::to_string(c.line) + " "),
                          std::string::npos)
                    << reason;
                // A changed or revoked key is never added on trust.
                EXPECT_NE(AddKnownHost(KnownHosts(), peer.trustEntry), "");
                // The refused add leaves the file byte for byte as it was.
                EXPECT_EQ(ReadFile(KnownHosts()), before);
            }
        }
    }
}

TEST_F(SftpHostKeyTest, AnImpostorWithAKeyOfAnotherTypeIsChangedNotUnknown) {
    // The real server's Ed25519 key is known (second in a hashed file, after another host's
    // ECDSA key); an impostor with only an ECDSA key answers on its port.
    StartWithHostKeys("other_ecdsa", {});
    WriteKnownHosts(
        "other.example.org " + Key("host_ecdsa") + "\n" + Name() + " " + Key("host_ed25519") + "\n",
        true);
    const std::string before = ReadFile(KnownHosts());
    const CInternetException refused = ConnectionFailure(CurrentUserName(), "");
    ASSERT_TRUE(refused.refusedPeer().has_value()) << refused.what();
    EXPECT_TRUE(refused.refusedPeer()->changed);
    EXPECT_EQ(std::string(refused.what()),
              "The SSH host key of 127.0.0.1:" + std::to_string(server->port()) +
                  " has changed: the server now shows ecdsa-sha2-nistp256 " +
                  server->HostKeyFingerprint() + ", but " + KnownHosts() +
                  ":2 holds another ssh-ed25519 key for it; the connection was refused (the "
                  "server may be an impostor)");
    // Trusting the impostor's key is refused, and known_hosts stays as it was.
    EXPECT_NE(AddKnownHost(KnownHosts(), refused.refusedPeer()->trustEntry), "");
    EXPECT_EQ(ReadFile(KnownHosts()), before);
}

TEST_F(SftpHostKeyTest, ATrustedKeyIsWrittenHashedIntoAHashedFile) {
    StartWithHostKeys("host_ed25519", {"host_ecdsa"});
    WriteKnownHosts("other.example.org " + Key("other_ecdsa") + "\n", true);
    const CInternetException refused = ConnectionFailure(CurrentUserName(), "");
    ASSERT_TRUE(refused.refusedPeer().has_value()) << refused.what();
    EXPECT_FALSE(refused.refusedPeer()->changed);
    // Because the file is already hashed, the new entry is written hashed too.
    ASSERT_EQ(AddKnownHost(KnownHosts(), refused.refusedPeer()->trustEntry), "");
    // Trusting it again adds nothing.
    ASSERT_EQ(AddKnownHost(KnownHosts(), refused.refusedPeer()->trustEntry), "");
    const std::string text = ReadFile(KnownHosts());
    EXPECT_EQ(text.find("127.0.0.1"), std::string::npos) << text;
    // There are only two lines, the other host's and the new entry, so adding the same entry a
    // second time wrote nothing.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    // Searching back from before the final newline for "\n|1|" must find the first newline, so the
    // second line starts with OpenSSH's hashed-name marker.
    EXPECT_EQ(text.rfind("\n|1|", text.size() - 2), text.find('\n')) << text;
    // OpenSSH finds the hashed entry under the host's name.
    std::string found;
    // ssh-keygen -F exits with 0 only when it finds an entry for the name.
    EXPECT_EQ(RunProgram({"/usr/bin/ssh-keygen", "-F", Name(), "-f", KnownHosts()}, &found), 0)
        << found;
    // The hashed entry also lets the program's own check through.
    EXPECT_TRUE(Connect(CurrentUserName(), ""));
}

TEST_F(SftpHostKeyTest, OnlyAWellFormedKeyLineIsTrusted) {
    const std::string knownHosts = home / ".ssh/known_hosts";
    const std::string key = PublicSshKey(keys / "host_ed25519");
    // base64 is everything after the key type, and each bad line below is built from it.
    const std::string base64 = key.substr(key.find(' ') + 1);
    const char* refused[] = {"bad type", "key not base64", "line break in the type", "no key"};
    // The lines have an invalid type, a key that is not base64, a line break that would slip in a
    // second entry for another host, and no key at all.
    const std::string lines[] = {
        "[127.0.0.1]:2222 SSH-ED25519! " + base64,
        "[127.0.0.1]:2222 ssh-ed25519 not*base64",
        "[127.0.0.1]:2222 ssh-ed25519\n[evil]:22 " + base64,
        "[127.0.0.1]:2222 ssh-ed25519",
    };
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        EXPECT_NE(AddKnownHost(knownHosts, lines[i]), "") << refused[i];
    }
    // None of the refused lines created the file.
    EXPECT_FALSE(std::filesystem::exists(knownHosts));
    EXPECT_EQ(AddKnownHost(knownHosts, "[127.0.0.1]:2222 " + key), "");
    // A well-formed line is written as given, followed by a newline.
    EXPECT_EQ(ReadFile(knownHosts), "[127.0.0.1]:2222 " + key + "\n");
}

TEST_F(SftpTest, MissingFolderAndRefusedLoginSayWhy) {
    StartServer();
    TrustServer();
    const std::unique_ptr<CFtpConnection> connection = Connect(CurrentUserName(), "");
    ASSERT_TRUE(connection);
    // A folder that does not exist is reported with its name.
    EXPECT_FALSE(connection->SetCurrentDirectory("no such folder"));
    EXPECT_NE(connection->LastError().find("Folder \"no such folder\" not found on the server"),
              std::string::npos)
        << connection->LastError();
    // "/~" names the login folder in some steps of an upload and a folder "~" in others.
    for (const char* folder : {"/~/site", "/~"}) {
        // Both forms are refused with a reason that names the "/~" prefix.
        EXPECT_FALSE(connection->SetCurrentDirectory(folder)) << folder;
        EXPECT_NE(connection->LastError().find("starts with \"/~\""), std::string::npos)
            << connection->LastError();
    }
    EXPECT_TRUE(connection->SetCurrentDirectory("site")) << connection->LastError();

    // Without a key the server takes, the login is refused.
    std::filesystem::remove(home / ".ssh/id_ed25519");
    const CInternetException refused = ConnectionFailure(CurrentUserName(), "");
    // The wording is the same as for a wrong password, so the message does not say which
    // credential failed.
    EXPECT_EQ(std::string(refused.what()), "Login refused by 127.0.0.1");
}

}  // namespace
}  // namespace transfer_test
