#include "transfer/ftp_url.h"

#include <gtest/gtest.h>

namespace {

TEST(FtpUrlTest, ParsesServerWithOptionalPort) {
    struct Case {
        const char* server;
        bool valid;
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
    EXPECT_EQ(EncodeUrlSegment("a/b;c=d"), "a%2Fb%3Bc%3Dd");
}

TEST(FtpUrlTest, FindsControlCharacters) {
    EXPECT_FALSE(HoldsControlCharacter("normal name #?%.htm"));
    EXPECT_TRUE(HoldsControlCharacter("a\r\nDELE b"));
    EXPECT_TRUE(HoldsControlCharacter("tab\there"));
    EXPECT_TRUE(HoldsControlCharacter(std::string("nul\0byte", 8)));
    EXPECT_TRUE(HoldsControlCharacter("del\x7F"));
    EXPECT_FALSE(HoldsControlCharacter("caf\xC3\xA9"));
}

}  // namespace
