// The SFTP packets of the one-step rename: what goes out byte for byte, and replies read
// only when whole.
#include "transfer/sftp_packets.h"

#include <gtest/gtest.h>

namespace {

std::string Uint32(std::uint32_t value) {
    const unsigned char bytes[] = {
        static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return std::string(reinterpret_cast<const char*>(bytes), 4);
}

std::string String(const std::string& text) {
    return Uint32(static_cast<std::uint32_t>(text.size())) + text;
}

TEST(SftpPacketsTest, RequestsAreWrittenInTheProtocolsWireForm) {
    // The init packet's length of 5 covers one type byte and the four-byte version 3 that follows
    // it.
    EXPECT_EQ(SftpInitPacket(), Uint32(5) + "\x01" + Uint32(3));
    // The rename request body is a type byte, request id 7, the extension name, then the old path
    // and the new path, each length-prefixed; the space in "a b" goes out as a plain byte.
    const std::string body = std::string("\xc8") + Uint32(7) + String("posix-rename@openssh.com") +
                             String("site/.a b.part") + String("site/a b");
    EXPECT_EQ(SftpPosixRenamePacket(7, "site/.a b.part", "site/a b"),
              Uint32(static_cast<std::uint32_t>(body.size())) + body);
    // SftpPacketLength reads the first four bytes most significant first, so 00 01 02 03 gives
    // 0x010203.
    const unsigned char header[] = {0x00, 0x01, 0x02, 0x03};
    EXPECT_EQ(SftpPacketLength(header), 0x010203u);
}

TEST(SftpPacketsTest, RepliesAreReadOnlyWhenWhole) {
    const std::string version = std::string("\x02") + Uint32(3);
    const std::string posixRename = String("posix-rename@openssh.com") + String("1");
    const auto extensions =
        ParseSftpVersion(version + posixRename + String("fsync@openssh.com") + String("1"));
    // Both extensions come back in the order sent, with each name and its data kept apart.
    ASSERT_TRUE(extensions.has_value());
    ASSERT_EQ(extensions->size(), 2u);
    EXPECT_EQ((*extensions)[0].name, "posix-rename@openssh.com");
    EXPECT_EQ((*extensions)[0].data, "1");
    // A version reply with no extensions at all is valid and yields an empty list rather than no
    // value.
    ASSERT_TRUE(ParseSftpVersion(version).has_value());
    EXPECT_TRUE(ParseSftpVersion(version)->empty());

    const struct {
        const char* name;
        std::string body;
    } malformedVersions[] = {
        {"empty", ""},
        {"another packet type", std::string("\x65") + Uint32(3)},
        {"no version number", "\x02\x00\x00"},
        {"an extension without its data", version + String("posix-rename@openssh.com")},
        {"a name longer than the packet", version + Uint32(1000) + "posix"},
    };
    // Each of these is rejected whole: an extension name without its data, or a length of 1000
    // that runs past the body, gives no value rather than a partial list.
    for (const auto& c : malformedVersions) {
        EXPECT_FALSE(ParseSftpVersion(c.body).has_value()) << c.name;
    }

    // The status body is a type byte, request id 9, code 3, then a length-prefixed message and a
    // length-prefixed language tag.
    const std::string refused =
        std::string("\x65") + Uint32(9) + Uint32(3) + String("Permission denied") + String("en");
    const auto status = ParseSftpStatus(refused);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->id, 9u);
    EXPECT_EQ(status->code, 3u);
    EXPECT_EQ(status->message, "Permission denied");
    // Old servers send the code alone.
    const auto bare = ParseSftpStatus(std::string("\x65") + Uint32(9) + Uint32(4));
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->message, "");
    EXPECT_EQ(SftpStatusText(bare->code), "Failure");
    // A code with no known text falls back to "status" followed by the number.
    EXPECT_EQ(SftpStatusText(77), "status 77");
    // All three are rejected: a status without its code, a body whose type byte is not the status
    // one, and a complete status cut short by one byte, so a reply read before it has fully
    // arrived yields nothing.
    for (const std::string& body :
         {std::string("\x65") + Uint32(9), std::string("\x02") + Uint32(9) + Uint32(0),
          refused.substr(0, refused.size() - 1)}) {
        EXPECT_FALSE(ParseSftpStatus(body).has_value());
    }
}

}  // namespace
