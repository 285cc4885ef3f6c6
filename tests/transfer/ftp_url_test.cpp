/*
 * Table-driven tests of the server-field parser and the URL helpers built on it. ParseFtpServer
 * turns a field into an FtpServerAddress (scheme, URL host, port) or nothing. FtpBaseUrl,
 * CanonicalServer and PlainHost turn that address back into text, and ServerFieldProblem explains
 * why a field was rejected. DirectoryUrlPath and FtpDirectoryUrlPath build percent-encoded folder
 * paths, and HoldsControlCharacter detects control bytes.
 */
#include "transfer/ftp_url.h"

#include <gtest/gtest.h>

namespace {

// Without a scheme the port defaults to 21, and only 1 to 65535 is accepted. User info, paths,
// spaces, CR/LF and unbalanced or trailing brackets are all rejected.
TEST(FtpUrlTest, ParsesServerWithOptionalPort) {
    struct Case {
        const char* server;
        bool valid;
        // The host as it must appear in a URL. IPv6 literals gain brackets, and a zone's "%"
        // becomes "%25".
        const char* urlHost;
        int port;
    };
    const Case cases[] = {
        {"ftp.example.com", true, "ftp.example.com", 21},
        {"ftp.example.com:2121", true, "ftp.example.com", 2121},
        {"127.0.0.1", true, "127.0.0.1", 21},
        {"127.0.0.1:65535", true, "127.0.0.1", 65535},
        {"[::1]", true, "[::1]", 21},
        {"[::1]:2121", true, "[::1]", 2121},
        {"fe80::1", true, "[fe80::1]", 21},
        {"[fe80::1%eth0]:21", true, "[fe80::1%25eth0]", 21},
        {"", false, "", 0},
        {"host:", false, "", 0},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:21x", false, "", 0},
        {"user@host", false, "", 0},
        {"host/dir", false, "", 0},
        {"ho st", false, "", 0},
        {"[::1", false, "", 0},
        {"[::1]x", false, "", 0},
        {"host\r\nQUIT", false, "", 0},
    };
    for (const Case& c : cases) {
        const std::optional<FtpServerAddress> address = ParseFtpServer(c.server);
        ASSERT_EQ(address.has_value(), c.valid) << c.server;
        if (c.valid) {
            EXPECT_EQ(address->urlHost, c.urlHost) << c.server;
            EXPECT_EQ(address->port, c.port) << c.server;
        }
    }
}

TEST(FtpUrlTest, SchemeChoosesTheProtocolAndItsDefaultPort) {
    struct Case {
        const char* server;
        TransferScheme scheme;
        const char* urlHost;
        int port;
        const char* baseUrl;
    };
    const Case cases[] = {
        {"ftp://ftp.example.com", TransferScheme::kFtp, "ftp.example.com", 21,
         "ftp://ftp.example.com:21"},
        {"FTPES://Host:2121", TransferScheme::kFtpes, "Host", 2121, "ftp://Host:2121"},
        {"ftpes://host", TransferScheme::kFtpes, "host", 21, "ftp://host:21"},
        {"ftps://host", TransferScheme::kFtps, "host", 990, "ftps://host:990"},
        {"sftp://host", TransferScheme::kSftp, "host", 22, "sftp://host:22"},
        {"sftp://[::1]:2222/", TransferScheme::kSftp, "[::1]", 2222, "sftp://[::1]:2222"},
        {"sftp://fe80::1", TransferScheme::kSftp, "[fe80::1]", 22, "sftp://[fe80::1]:22"},
    };
    for (const Case& c : cases) {
        const std::optional<FtpServerAddress> address = ParseFtpServer(c.server);
        ASSERT_TRUE(address.has_value()) << c.server;
        EXPECT_EQ(address->scheme, c.scheme) << c.server;
        EXPECT_EQ(address->urlHost, c.urlHost) << c.server;
        EXPECT_EQ(address->port, c.port) << c.server;
        EXPECT_EQ(FtpBaseUrl(*address), c.baseUrl) << c.server;
        // An empty problem text means the field is accepted.
        EXPECT_EQ(ServerFieldProblem(c.server), "") << c.server;
    }
    // CanonicalServer lowercases the scheme and host and always writes the port.
    EXPECT_EQ(CanonicalServer(*ParseFtpServer("FTPES://Example.COM")), "ftpes://example.com:21");
    // PlainHost drops the brackets and undoes the %25 escape of the zone.
    EXPECT_EQ(PlainHost(*ParseFtpServer("sftp://[fe80::1%eth0]:22")), "fe80::1%eth0");
}

// An unknown scheme gets its own message, and every other rejection gets the host[:port] one. In
// the last case CR and LF appear as "?", so the message stays on one line.
TEST(FtpUrlTest, FieldsThatNameNoServerSayWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://host",
         "The server \"http://host\" names the unknown protocol \"http://\"; use ftp://, "
         "ftpes://, ftps:// or sftp://, or no protocol for plain FTP."},
        {"scp://host:22",
         "The server \"scp://host:22\" names the unknown protocol \"scp://\"; use ftp://, "
         "ftpes://, ftps:// or sftp://, or no protocol for plain FTP."},
        {"sftp://", "The server \"sftp://\" is not a valid host[:port]."},
        {"ftps://host/dir", "The server \"ftps://host/dir\" is not a valid host[:port]."},
        {"sftp://user@host", "The server \"sftp://user@host\" is not a valid host[:port]."},
        {"ftpes://host:99999", "The server \"ftpes://host:99999\" is not a valid host[:port]."},
        {"sftp://host\r\nrm x", "The server \"sftp://host??rm x\" is not a valid host[:port]."},
    };
    for (const auto& [server, problem] : cases) {
        EXPECT_FALSE(ParseFtpServer(server).has_value()) << server;
        EXPECT_EQ(ServerFieldProblem(server), problem);
    }
}

TEST(FtpUrlTest, RelativeFoldersStartAtTheLoginFolderOnEveryScheme) {
    // FTP starts in the login folder and changes to the root for an absolute path; SFTP names
    // the login folder (the user's home) "/~/".
    const struct {
        const char* directory;
        const char* ftp;
        const char* sftp;
    } cases[] = {
        {"", "/", "/~/"},
        {"public html", "/public%20html/", "/~/public%20html/"},
        {"/var/www/", "/%2F/var/www/", "/var/www/"},
        {"a//b", "/a/b/", "/~/a/b/"},
    };
    // An absolute FTP path gets its leading slash as "%2F". Doubled slashes collapse into one
    // segment on both schemes.
    for (const auto& c : cases) {
        EXPECT_EQ(DirectoryUrlPath(TransferScheme::kFtpes, c.directory), c.ftp) << c.directory;
        EXPECT_EQ(DirectoryUrlPath(TransferScheme::kSftp, c.directory), c.sftp) << c.directory;
    }
}

// Each segment is encoded on its own, so the "/" separators survive while space, "#", "?" and "%"
// are escaped. A ".." segment is kept as written, and UTF-8 bytes become uppercase %XX.
TEST(FtpUrlTest, EncodesDirectoriesSegmentBySegment) {
    const std::pair<const char*, const char*> cases[] = {
        {"public_html", "/public_html/"},
        {"a b/c#d?e%f", "/a%20b/c%23d%3Fe%25f/"},
        {"/abs/dir", "/%2F/abs/dir/"},
        {"/", "/%2F/"},
        {"", "/"},
        {"a//b/", "/a/b/"},
        {"../up", "/../up/"},
        {"caf\xC3\xA9", "/caf%C3%A9/"},
    };
    for (const auto& [directory, path] : cases) {
        EXPECT_EQ(FtpDirectoryUrlPath(directory), path) << directory;
    }
    // Inside a single segment, "/", ";" and "=" are escaped as well.
    EXPECT_EQ(EncodeUrlSegment("a/b;c=d"), "a%2Fb%3Bc%3Dd");
}

// Bytes below 0x20 and 0x7F count as control characters; UTF-8 bytes of 0x80 and above do not.
TEST(FtpUrlTest, FindsControlCharacters) {
    EXPECT_FALSE(HoldsControlCharacter("normal name #?%.htm"));
    EXPECT_TRUE(HoldsControlCharacter("a\r\nDELE b"));
    EXPECT_TRUE(HoldsControlCharacter("tab\there"));
    // The explicit length 8 keeps the NUL byte in the string instead of ending it there.
    EXPECT_TRUE(HoldsControlCharacter(std::string("nul\0byte", 8)));
    EXPECT_TRUE(HoldsControlCharacter("del\x7F"));
    EXPECT_FALSE(HoldsControlCharacter("caf\xC3\xA9"));
}

}  // namespace
