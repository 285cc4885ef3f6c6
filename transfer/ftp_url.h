#pragma once

#include <optional>
#include <string>

/// Where an FTP server listens, parsed from the "FTP Server" field.
struct FtpServerAddress {
    /// The host as it goes into a URL: a name, an IPv4 address or a bracketed IPv6 address.
    std::string urlHost;
    int port;
};

/// The FTP protocol's default port.
constexpr int kDefaultFtpPort = 21;

/// Parses "host", "host:port", "[ipv6]" or "[ipv6]:port" (a bare IPv6 address is accepted as
/// well). `defaultPort` applies when no port is given; 0 stands for 21. Returns nothing for an
/// empty host, a bad port, or characters that have no place in a host.
std::optional<FtpServerAddress> ParseFtpServer(const std::string& server, int defaultPort = 0);

/// True when `text` holds a control character (a line break among them), which could end an FTP
/// command early and start another.
bool HoldsControlCharacter(const std::string& text);

/// Percent-encodes every byte of `segment` that is not unreserved in a URL, "/" included.
std::string EncodeUrlSegment(const std::string& segment);

/// The URL path of `directory` on the server, starting and ending with "/": each segment
/// percent-encoded on its own; an absolute directory (starting with "/") begins with the segment
/// "%2F", which makes the client change to the root first; empty segments are dropped.
std::string FtpDirectoryUrlPath(const std::string& directory);

/// "ftp://host:port" for `address`.
std::string FtpBaseUrl(const FtpServerAddress& address);
