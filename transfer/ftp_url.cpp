/*
 * Parses the "FTP Server" field into a scheme, a host ready for a URL and a port, and builds the
 * URL paths and base URLs that transfers use. ParseFtpServer first splits off the scheme with
 * SplitScheme. ParseHostAndPort then takes a bracketed IPv6 host, a bare IPv6 address, or a name
 * with an optional port, and checks every host byte against an allowed set. Because the host
 * parsers always return kFtp, the real scheme is set on the result last. ServerFieldProblem
 * repeats the scheme split so it can tell an unknown scheme apart from a bad host. Directory paths
 * are joined from percent-encoded segments, so no segment can carry a "/" or a control byte into a
 * URL.
 */
#include "transfer/ftp_url.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

/// `text` with each control character shown as "?", so that a message stays one line.
std::string PrintableText(std::string text) {
    for (char& c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Only C0 controls and DEL are replaced; bytes of 0x80 and above stay, so non-ASCII names
        // still show in messages.
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return text;
}

bool IsHostNameCharacter(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_';
}

bool IsIpv6Character(unsigned char c) {
    return std::isxdigit(c) || c == ':' || c == '.';
}

/// True when every byte of `text` passes `allowed`.
bool AllCharacters(const std::string& text, bool (*allowed)(unsigned char)) {
    // Empty text passes, so callers that need a non-empty host check that themselves.
    return std::all_of(text.begin(), text.end(),
                       [allowed](char c) { return allowed(static_cast<unsigned char>(c)); });
}

/// Parses a port of 1 to 65535 digits-only text.
std::optional<int> ParsePort(const std::string& text) {
    // Text of at most five digits stays at or below 99999, so the int cannot overflow; "99999"
    // then fails the range check, while "00021" gives 21.
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    int port = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

/// An IPv6 address with an optional zone ("fe80::1%eth0"), as it goes between brackets in a URL.
std::optional<std::string> Ipv6UrlHost(const std::string& address) {
    // Without a '%', substr(0, npos) keeps the whole address as the numbers.
    const std::size_t percent = address.find('%');
    const std::string numbers = address.substr(0, percent);
    // Requiring a colon keeps an IPv4 address or a hex-only name such as "beef" from being
    // bracketed as IPv6.
    if (numbers.find(':') == std::string::npos || !AllCharacters(numbers, IsIpv6Character)) {
        return std::nullopt;
    }
    std::string host = "[" + numbers;
    if (percent != std::string::npos) {
        const std::string zone = address.substr(percent + 1);
        if (zone.empty() || !AllCharacters(zone, IsHostNameCharacter)) {
            return std::nullopt;
        }
        // The zone's '%' must be written "%25" inside a URL: "fe80::1%eth0" becomes
        // "[fe80::1%25eth0]".
        host += "%25" + zone;
    }
    return host + "]";
}

/// `host` with the port that `portText` names, or nothing when it names no port.
std::optional<FtpServerAddress> WithExplicitPort(const std::string& host,
                                                 const std::string& portText) {
    const std::optional<int> port = ParsePort(portText);
    if (!port) {
        return std::nullopt;
    }
    // The scheme here is a placeholder that ParseFtpServer overwrites.
    return FtpServerAddress{TransferScheme::kFtp, host, *port};
}

/// A scheme as the field may start with it, lower case.
struct KnownScheme {
    const char* prefix;
    TransferScheme scheme;
};

// Each entry is compared with the lower-cased prefix including "://", so entries must stay lower
// case.
constexpr KnownScheme kKnownSchemes[] = {
    {"ftp://", TransferScheme::kFtp},
    {"ftpes://", TransferScheme::kFtpes},
    {"ftps://", TransferScheme::kFtps},
    {"sftp://", TransferScheme::kSftp},
};

/// The host and port part of the field, without a scheme.
std::optional<FtpServerAddress> ParseHostAndPort(const std::string& server, int port) {
    if (server.empty()) {
        return std::nullopt;
    }
    if (server.front() == '[') {
        const std::size_t close = server.find(']');
        if (close == std::string::npos) {
            return std::nullopt;
        }
        // For "[::1]:2121", close is 4, the host becomes "[::1]" and the rest ":2121"; "[]" yields
        // an empty address, which has no colon and is refused.
        std::optional<std::string> host = Ipv6UrlHost(server.substr(1, close - 1));
        if (!host) {
            return std::nullopt;
        }
        const std::string rest = server.substr(close + 1);
        if (rest.empty()) {
            return FtpServerAddress{TransferScheme::kFtp, *host, port};
        }
        // Anything other than a port after the bracket, as in "[::1]x", is refused.
        if (rest.front() != ':') {
            return std::nullopt;
        }
        return WithExplicitPort(*host, rest.substr(1));
    }
    const std::size_t firstColon = server.find(':');
    if (firstColon != std::string::npos && server.find(':', firstColon + 1) != std::string::npos) {
        // Several colons without brackets: a bare IPv6 address, which cannot carry a port.
        std::optional<std::string> host = Ipv6UrlHost(server);
        if (!host) {
            return std::nullopt;
        }
        return FtpServerAddress{TransferScheme::kFtp, *host, port};
    }
    // With no colon, substr(0, npos) takes the whole field as the host; "example.com:" gives an
    // empty port text, which ParsePort refuses.
    const std::string host = server.substr(0, firstColon);
    if (host.empty() || !AllCharacters(host, IsHostNameCharacter)) {
        return std::nullopt;
    }
    if (firstColon == std::string::npos) {
        return FtpServerAddress{TransferScheme::kFtp, host, port};
    }
    return WithExplicitPort(host, server.substr(firstColon + 1));
}

/// Splits "scheme://rest" into its scheme and the rest; `unknown` is set for a scheme that is
/// none of the known ones. A field without "://" is plain FTP.
std::optional<TransferScheme> SplitScheme(const std::string& server, std::string& rest,
                                          std::string& unknown) {
    const std::size_t separator = server.find("://");
    if (separator == std::string::npos) {
        rest = server;
        return TransferScheme::kFtp;
    }
    std::string prefix = server.substr(0, separator + 3);
    std::transform(prefix.begin(), prefix.end(), prefix.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    for (const KnownScheme& known : kKnownSchemes) {
        if (prefix == known.prefix) {
            rest = server.substr(separator + 3);
            // "sftp://host/" as copied from a browser or another program.
            if (!rest.empty() && rest.back() == '/') {
                rest.pop_back();
            }
            return known.scheme;
        }
    }
    // `unknown` is set only on this path; callers read it only when nothing is returned.
    unknown = server.substr(0, separator);
    return std::nullopt;
}

}  // namespace

int DefaultPort(TransferScheme scheme) {
    switch (scheme) {
        case TransferScheme::kFtp:
        case TransferScheme::kFtpes:
            return kDefaultFtpPort;
        case TransferScheme::kFtps:
            return 990;
        case TransferScheme::kSftp:
            return 22;
    }
    // Reached only for a value outside the four enumerators, since the switch covers each of them.
    return kDefaultFtpPort;
}

const char* SchemeName(TransferScheme scheme) {
    switch (scheme) {
        case TransferScheme::kFtp:
            return "ftp";
        case TransferScheme::kFtpes:
            return "ftpes";
        case TransferScheme::kFtps:
            return "ftps";
        case TransferScheme::kSftp:
            return "sftp";
    }
    return "ftp";
}

const char* ProtocolName(TransferScheme scheme) {
    switch (scheme) {
        case TransferScheme::kFtp:
            return "FTP";
        case TransferScheme::kFtpes:
        case TransferScheme::kFtps:
            return "FTPS";
        case TransferScheme::kSftp:
            return "SFTP";
    }
    return "FTP";
}

bool UsesTls(TransferScheme scheme) {
    return scheme == TransferScheme::kFtpes || scheme == TransferScheme::kFtps;
}

bool IsFtpFamily(TransferScheme scheme) {
    return scheme != TransferScheme::kSftp;
}

std::optional<FtpServerAddress> ParseFtpServer(const std::string& server, int defaultPort) {
    std::string rest;
    std::string unknown;
    const std::optional<TransferScheme> scheme = SplitScheme(server, rest, unknown);
    if (!scheme) {
        return std::nullopt;
    }
    std::optional<FtpServerAddress> address =
        ParseHostAndPort(rest, defaultPort == 0 ? DefaultPort(*scheme) : defaultPort);
    if (address) {
        address->scheme = *scheme;
    }
    return address;
}

std::string ServerFieldProblem(const std::string& server) {
    std::string rest;
    std::string unknown;
    // The split runs again here only to name the unknown scheme; a known scheme falls through to
    // the full parse.
    if (!SplitScheme(server, rest, unknown)) {
        return "The server \"" + PrintableText(server) + "\" names the unknown protocol \"" +
               PrintableText(unknown) +
               "://\"; use ftp://, ftpes://, ftps:// or sftp://, or no protocol for plain FTP.";
    }
    // Parsed with the scheme's default port, so the result matches what a caller passing 0 would
    // get.
    if (ParseFtpServer(server)) {
        return "";
    }
    return "The server \"" + PrintableText(server) + "\" is not a valid host[:port].";
}

std::string PlainHost(const FtpServerAddress& address) {
    std::string host = address.urlHost;
    if (!host.empty() && host.front() == '[') {
        // A leading '[' always comes with a closing ']' in a urlHost made by ParseFtpServer, so
        // both ends are cut.
        host = host.substr(1, host.size() - 2);
    }
    const std::size_t zone = host.find("%25");
    if (zone != std::string::npos) {
        // Erasing the "25" after '%' turns "fe80::1%25eth0" back into "fe80::1%eth0".
        host.erase(zone + 1, 2);
    }
    return host;
}

std::string CanonicalServer(const FtpServerAddress& address) {
    std::string host = address.urlHost;
    std::transform(host.begin(), host.end(), host.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    return std::string(SchemeName(address.scheme)) + "://" + host + ":" +
           std::to_string(address.port);
}

bool HoldsControlCharacter(const std::string& text) {
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

std::string EncodeUrlSegment(const std::string& segment) {
    std::string encoded;
    for (const char c : segment) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            encoded += c;
        } else {
            char escape[4];
            // Four bytes hold "%XX" plus the terminator: a space becomes "%20" and "/" becomes
            // "%2F".
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            encoded += escape;
        }
    }
    return encoded;
}

namespace {

/// The non-empty '/'-separated segments of `directory`, each encoded and followed by '/'.
std::string EncodedSegments(const std::string& directory) {
    std::string encoded;
    std::size_t start = 0;
    // Using <= lets the text after the last '/' count as a segment, while empty segments are
    // skipped: "a//b/" gives "a/b/".
    while (start <= directory.size()) {
        std::size_t end = directory.find('/', start);
        if (end == std::string::npos) {
            end = directory.size();
        }
        if (end > start) {
            encoded += EncodeUrlSegment(directory.substr(start, end - start)) + "/";
        }
        start = end + 1;
    }
    return encoded;
}

}  // namespace

std::string FtpDirectoryUrlPath(const std::string& directory) {
    std::string path = "/";
    if (!directory.empty() && directory.front() == '/') {
        // "/pub" becomes "/%2F/pub/", and an empty directory gives just "/".
        path += "%2F/";
    }
    return path + EncodedSegments(directory);
}

std::string DirectoryUrlPath(TransferScheme scheme, const std::string& directory) {
    if (IsFtpFamily(scheme)) {
        return FtpDirectoryUrlPath(directory);
    }
    // SFTP paths are file-system paths: "/~/" is the login folder, "/" the root.
    const char* root = !directory.empty() && directory.front() == '/' ? "/" : "/~/";
    return root + EncodedSegments(directory);
}

std::string FtpBaseUrl(const FtpServerAddress& address) {
    // FTPES maps to "ftp", because its connection starts in plain FTP and switches to TLS
    // afterwards.
    const char* scheme = address.scheme == TransferScheme::kFtps   ? "ftps"
                         : address.scheme == TransferScheme::kSftp ? "sftp"
                                                                   : "ftp";
    return std::string(scheme) + "://" + address.urlHost + ":" + std::to_string(address.port);
}
