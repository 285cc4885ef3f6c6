#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The few SFTP (version 3) packets that a one-step rename needs, in their wire form: a 32-bit
/// big-endian length, then the type and its fields; strings are a 32-bit length and the bytes.

/// The largest reply body taken from a server; anything longer is not an answer to these
/// requests.
constexpr std::uint32_t kMostSftpReplyBytes = 256 * 1024;

/// INIT asking for protocol version 3.
std::string SftpInitPacket();

/// An extension the server names in its VERSION reply, with its data (often a version: "1").
struct SftpExtension {
    std::string name;
    std::string data;
};

/// The extensions of a VERSION reply `body` (the packet without its length); none when the body
/// is not a VERSION reply or is malformed.
std::optional<std::vector<SftpExtension>> ParseSftpVersion(const std::string& body);

/// The extended request "posix-rename@openssh.com" with request id `id`: renames `from` to
/// `to`, replacing `to` in one step where it exists.
std::string SftpPosixRenamePacket(std::uint32_t id, const std::string& from, const std::string& to);

/// A STATUS reply: the request it answers, its code (0 for success) and the server's message.
struct SftpStatus {
    std::uint32_t id = 0;
    std::uint32_t code = 0;
    std::string message;
};

/// The STATUS reply in `body` (the packet without its length); none when it is not one.
std::optional<SftpStatus> ParseSftpStatus(const std::string& body);

/// The protocol's name for a status code ("Permission denied" for 3), for a server that sends
/// no message of its own.
std::string SftpStatusText(std::uint32_t code);

/// The body length a packet header (its first four bytes) announces.
std::uint32_t SftpPacketLength(const unsigned char header[4]);
