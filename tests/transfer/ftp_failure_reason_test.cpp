/*
 * Checks that every way an FTP login or upload can fail gives its own one-line reason, and that
 * the password is hidden only inside the server's reply. The first test runs a table of failure
 * cases against four kinds of target: the fixture's test server with per-case options, a port with
 * nothing listening, a server that accepts connections but never answers, or a host name that
 * cannot be resolved. Each reason comes either from CInternetException::what(), when the login
 * fails, or from the connection's LastError(), when a later step fails. The second test shows that
 * the program's own text is never masked and that a long echoed password is masked before the
 * reply is cut. The last test exercises HidePassword directly.
 */
#include "transfer/ftp_failure_reason.h"

#include <gtest/gtest.h>

#include "tests/transfer/ftp_server_fixture.h"

namespace transfer_test {
namespace {

/// One way an upload can fail, and the reason the user gets for it.
struct FailureCase {
    // Given to SCOPED_TRACE, so a failing row is named in the test output.
    const char* name;
    /// "server" (the test server with `serverOptions`), "closed", "silent" or a host name.
    const char* target;
    // Extra command-line options for the test server, used only when `target` is "server".
    std::vector<std::string> serverOptions;
    const char* password;
    const char* folder;
    /// The whole reason; "{address}" stands for the target's "127.0.0.1:port".
    const char* reason;
};

// Replaces only the first "{address}", whose length is 9. For example, "Connection to {address}
// refused" with "h:21" gives "Connection to h:21 refused". Text without the placeholder comes back
// unchanged.
std::string Expand(std::string text, const std::string& address) {
    const std::size_t at = text.find("{address}");
    if (at != std::string::npos) {
        text.replace(at, 9, address);
    }
    return text;
}

using FtpFailureReasonTest = FtpServerTest;

TEST_F(FtpFailureReasonTest, EveryFailureHasItsOwnReadableReasonWithoutThePassword) {
    // Shortens the FTP timeouts while the test runs, so the "silent" row fails quickly. The 2 s
    // here is the figure the ServerThatNeverAnswers row expects in its reason.
    const ShortFtpTimeouts shortTimeouts(
        {std::chrono::milliseconds(1500), std::chrono::seconds(2)});
    const FailureCase cases[] = {
        {"WrongPassword",
         "server",
         {},
         "wrong",
         kFolder,
         "Login refused by 127.0.0.1: 530 Authentication failed."},
        {"ServerEchoesThePassword",
         "server",
         {"--echo-password"},
         "wrong secret",
         kFolder,
         "Login refused by 127.0.0.1: 530 Login incorrect for password ***."},
        {"PasswordWithinTheReply",
         "server",
         {},
         "failed",
         kFolder,
         "Login refused by 127.0.0.1: 530 Authentication ***."},
        {"MissingFolder",
         "server",
         {},
         kPassword,
         "no such folder",
         "Folder \"no such folder\" not found on the server: 550 No such file or directory."},
        {"ClosedPort", "closed", {}, kPassword, kFolder, "Connection to {address} refused"},
        {"ServerThatNeverAnswers",
         "silent",
         {},
         kPassword,
         kFolder,
         "The server {address} did not answer within 2 s during the login"},
        {"UnknownServerName",
         "nowhere.invalid",
         {},
         kPassword,
         kFolder,
         "Server name \"nowhere.invalid\" not found"},
        {"QuotaExceeded",
         "server",
         {"--stor-reply", "552 Quota exceeded."},
         kPassword,
         kFolder,
         "Upload of \"index.htm\" failed: 552 Quota exceeded."},
        // The old file is renamed aside for a second try, then given its name back.
        {"UploadedCopyCannotBeRenamed",
         "server",
         {"--refuse-rename-from", ".tidewell-part"},
         kPassword,
         kFolder,
         "The server refused to replace \"index.htm\" with the uploaded copy: 550 Cannot rename "
         "this file."},
        {"RenameRefused",
         "server",
         {"--refuse-rename"},
         kPassword,
         kFolder,
         "The server refused to replace \"index.htm\" with the uploaded copy: 550 Renaming is "
         "not allowed."},
    };
    // Holds every reason seen so far. A failed insert means two rows produced the same text.
    std::set<std::string> reasons;
    for (const FailureCase& failure : cases) {
        SCOPED_TRACE(failure.name);
        const std::string target = failure.target;
        // Made on every row, though only the "silent" row uses its address. It is destroyed at the
        // end of each iteration.
        SilentTcpServer silent;
        // Any other target, such as "nowhere.invalid", is used as the address exactly as written.
        std::string address = target == "closed"   ? ClosedPortAddress()
                              : target == "silent" ? silent.address()
                                                   : target;
        // StartServer replaces the fixture's `server` with one started with this row's options.
        // The old page is seeded so the end of the loop can check that it survived the failure.
        if (target == "server") {
            StartServer(failure.serverOptions);
            address = server->address();
            WriteFile(RemotePath("index.htm"), "old page");
        }
        // Stays as is when every step succeeds; it can then never equal an expected reason, so the
        // row fails.
        std::string reason = "(no failure)";
        try {
            CInternetSession session("Tidewell test");
            const std::unique_ptr<CFtpConnection> connection =
                session.GetFtpConnection(address, kUser, failure.password);
            // A refused folder change stops the row before any upload. Its text comes from
            // LastError rather than from an exception.
            if (!connection->SetCurrentDirectory(failure.folder)) {
                reason = connection->LastError();
            } else if (!connection->PutFileAtomically(LocalFile("index.htm", "new page"),
                                                      "index.htm", nullptr)) {
                reason = connection->LastError();
            }
        } catch (const CInternetException& error) {
            // Login failures (refused port, timeout, unknown name, bad password) arrive here as
            // exceptions.
            reason = error.what();
        }
        EXPECT_EQ(reason, Expand(failure.reason, address));
        // Neither the row's own password nor the fixture's real one may appear. With the password
        // "failed", the server's word "failed" is therefore masked as "***".
        EXPECT_EQ(reason.find(failure.password), std::string::npos);
        EXPECT_EQ(reason.find(kPassword), std::string::npos);
        // PrintableName returning the text unchanged is taken to mean the reason is a single
        // printable line.
        EXPECT_EQ(PrintableName(reason), reason);  // one line
        EXPECT_TRUE(reasons.insert(reason).second) << "the same reason twice";
        // A failed upload or rename must leave the old file in place, with no partial or renamed
        // copy in the folder.
        if (target == "server") {
            EXPECT_EQ(ReadFile(RemotePath("index.htm")), "old page");
            EXPECT_EQ(RemoteNames(), std::set<std::string>{"index.htm"});
        }
    }
}

// Passwords such as "127" or "0.0" occur in the program's own "Connection to ... refused" text,
// which must stay readable. Only the text that comes from the server is masked.
TEST_F(FtpFailureReasonTest, OnlyWhatTheServerSaysIsMaskedAndItIsMaskedWhole) {
    struct Case {
        const char* name;
        // When true, a test server started with --echo-password; when false, ClosedPortAddress().
        bool echoServer;  // else a closed port
        std::string password;
        std::string reason;
    };
    // Long enough that the echoed reply must be cut. A "pp" surviving anywhere in the reason would
    // mean a leading part of the password escaped the mask.
    const std::string longPassword(180, 'p');
    const Case cases[] = {
        // A short password is hidden in the server's reply, never in the program's own text.
        {"password 127, closed port", false, "127", "Connection to {address} refused"},
        {"password 0.0, closed port", false, "0.0", "Connection to {address} refused"},
        {"password 127, echoed", true, "127",
         "Login refused by 127.0.0.1: 530 Login incorrect for password ***."},
        // The reply is masked before it is cut: no first characters of the password remain.
        {"echoed across the cut", true, longPassword,
         "Login refused by 127.0.0.1: 530 Login incorrect for password ***."},
        {"password of one star", true, "*",
         "Login refused by 127.0.0.1: 530 Login incorrect for password ***."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string address = ClosedPortAddress();
        if (c.echoServer) {
            StartServer({"--echo-password"});
            address = server->address();
        }
        std::string reason = "(no failure)";
        try {
            CInternetSession session("Tidewell test");
            // The returned connection is discarded; only a thrown failure matters. A login that
            // succeeds leaves "(no failure)", which fails the row.
            session.GetFtpConnection(address, kUser, c.password);
        } catch (const CInternetException& error) {
            reason = error.what();
        }
        EXPECT_EQ(reason, Expand(c.reason, address));
        EXPECT_EQ(reason.find("pp"), std::string::npos);
    }
}

// HidePassword turns each stretch of text covered by one or more overlapping occurrences into a
// single "***" and never searches its own stars again. For example, in "xaaay" the matches of "aa"
// at positions 1 and 2 overlap and become one mask, giving "x***y". In "aa*" only position 1
// matches "a*", giving "a***". An empty password leaves the text unchanged.
TEST(HidePasswordTest, MasksEveryByteOfEveryOccurrenceOnce) {
    const struct {
        const char* text;
        const char* password;
        const char* hidden;
    } cases[] = {
        {"530 bad password s3cret for s3cret", "s3cret", "530 bad password *** for ***"},
        {"no password here", "", "no password here"},
        // Overlapping occurrences make one mask.
        {"aaa", "aa", "***"},
        {"xaaay", "aa", "x***y"},
        // The masks are never searched again: what is left of the text stays as it was.
        {"aa*", "a*", "a***"},
        {"***", "**", "***"},
        // A password of stars is masked like any other.
        {"530 password * refused", "*", "530 password *** refused"},
        {"530 password ** refused", "*", "530 password *** refused"},
    };
    for (const auto& c : cases) {
        const std::string hidden = HidePassword(c.text, c.password);
        EXPECT_EQ(hidden, c.hidden) << c.text;
    }
}

}  // namespace
}  // namespace transfer_test
