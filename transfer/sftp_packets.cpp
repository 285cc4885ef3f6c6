/*
 * Builds the SFTP version 3 packets that a one-step rename sends, INIT and the posix-rename
 * extended request, and parses its two kinds of reply, VERSION and STATUS. Outgoing fields are
 * appended big-endian to a body, and Packet puts the body's length in front. Incoming bodies come
 * without that length and are read field by field through FieldReader, where each read checks the
 * bytes left, so a short or inconsistent body gives no result instead of a read past its end.
 */
#include "transfer/sftp_packets.h"

#include <iterator>

namespace {

constexpr unsigned char kInit = 1;
constexpr unsigned char kVersion = 2;
constexpr unsigned char kStatus = 101;
constexpr unsigned char kExtended = 200;

// Most significant byte first: 3 becomes 00 00 00 03.
void PutUint32(std::string& out, std::uint32_t value) {
    out += static_cast<char>((value >> 24) & 0xFF);
    out += static_cast<char>((value >> 16) & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

void PutString(std::string& out, const std::string& text) {
    PutUint32(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

/// `body` with its length in front.
std::string Packet(const std::string& body) {
    // The length counts only the body, not its own four bytes: the INIT body is 5 bytes, so the
    // packet is 00 00 00 05 01 00 00 00 03.
    std::string packet;
    PutUint32(packet, static_cast<std::uint32_t>(body.size()));
    return packet + body;
}

/// Reads the fields of a packet body in order; any read past its end fails the reader.
class FieldReader {
public:
    explicit FieldReader(const std::string& body) : body_(body) {}

    bool Byte(unsigned char& value) {
        if (at_ + 1 > body_.size()) {
            return false;
        }
        value = static_cast<unsigned char>(body_[at_++]);
        return true;
    }

    bool Uint32(std::uint32_t& value) {
        if (at_ + 4 > body_.size()) {
            return false;
        }
        value = SftpPacketLength(reinterpret_cast<const unsigned char*>(body_.data() + at_));
        at_ += 4;
        return true;
    }

    bool String(std::string& value) {
        std::uint32_t length = 0;
        // Comparing with the bytes left, instead of adding length to at_, keeps a length near 2^32
        // from wrapping the sum; at_ never passes body_.size(), so the subtraction cannot
        // underflow.
        if (!Uint32(length) || length > body_.size() - at_) {
            return false;
        }
        value = body_.substr(at_, length);
        at_ += length;
        return true;
    }

    bool AtEnd() const { return at_ == body_.size(); }

private:
    const std::string& body_;
    std::size_t at_ = 0;
};

}  // namespace

std::string SftpInitPacket() {
    std::string body(1, static_cast<char>(kInit));
    PutUint32(body, 3);
    return Packet(body);
}

std::optional<std::vector<SftpExtension>> ParseSftpVersion(const std::string& body) {
    FieldReader reader(body);
    unsigned char type = 0;
    std::uint32_t version = 0;
    // The version number is read to reach the extensions after it; its value is not used here.
    if (!reader.Byte(type) || type != kVersion || !reader.Uint32(version)) {
        return std::nullopt;
    }
    std::vector<SftpExtension> extensions;
    // Name and data come in pairs up to the end of the body; half a pair fails the whole reply.
    while (!reader.AtEnd()) {
        SftpExtension extension;
        if (!reader.String(extension.name) || !reader.String(extension.data)) {
            return std::nullopt;
        }
        extensions.push_back(std::move(extension));
    }
    return extensions;
}

std::string SftpPosixRenamePacket(std::uint32_t id, const std::string& from,
                                  const std::string& to) {
    std::string body(1, static_cast<char>(kExtended));
    PutUint32(body, id);
    PutString(body, "posix-rename@openssh.com");
    PutString(body, from);
    PutString(body, to);
    return Packet(body);
}

std::optional<SftpStatus> ParseSftpStatus(const std::string& body) {
    FieldReader reader(body);
    unsigned char type = 0;
    SftpStatus status;
    if (!reader.Byte(type) || type != kStatus || !reader.Uint32(status.id) ||
        !reader.Uint32(status.code)) {
        return std::nullopt;
    }
    // The message and its language tag may be missing from old servers' replies.
    std::string language;
    // When anything follows the code, both the message and the language tag must be whole.
    if (!reader.AtEnd() && (!reader.String(status.message) || !reader.String(language))) {
        return std::nullopt;
    }
    return status;
}

std::string SftpStatusText(std::uint32_t code) {
    static const char* const kTexts[] = {
        "Success",     "End of file",   "No such file",    "Permission denied",     "Failure",
        "Bad message", "No connection", "Connection lost", "Operation unsupported",
    };
    // The code indexes the table: 3 gives "Permission denied", 9 or more gives "status 9" and so
    // on.
    if (code < std::size(kTexts)) {
        return kTexts[code];
    }
    return "status " + std::to_string(code);
}

// Also reads each 32-bit field inside a body, through FieldReader::Uint32.
std::uint32_t SftpPacketLength(const unsigned char header[4]) {
    return (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
           (std::uint32_t{header[2]} << 8) | std::uint32_t{header[3]};
}
