#include "transfer/ftp_url.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

bool IsHostNameCharacter(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_';
}

bool IsIpv6Character(unsigned char c) {
    return std::isxdigit(c) || c == ':' || c == '.';
}

/// True when every byte of `text` passes `allowed`.
bool AllCharacters(const std::string& text, bool (*allowed)(unsigned char)) {
    return std::all_of(text.begin(), text.end(),
                       [allowed](char c) { return allowed(static_cast<unsigned char>(c)); });
}

/// Parses a port of 1 to 65535 digits-only text.
std::optional<int> ParsePort(const std::string& text) {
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
    const std::size_t percent = address.find('%');
    const std::string numbers = address.substr(0, percent);
    if (numbers.find(':') == std::string::npos || !AllCharacters(numbers, IsIpv6Character)) {
        return std::nullopt;
    }
    std::string host = "[" + numbers;
    if (percent != std::string::npos) {
        const std::string zone = address.substr(percent + 1);
        if (zone.empty() || !AllCharacters(zone, IsHostNameCharacter)) {
            return std::nullopt;
        }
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
    return FtpServerAddress{host, *port};
}

}  // namespace

std::optional<FtpServerAddress> ParseFtpServer(const std::string& server, int defaultPort) {
    const int port = defaultPort == 0 ? kDefaultFtpPort : defaultPort;
    if (server.empty()) {
        return std::nullopt;
    }
    if (server.front() == '[') {
        const std::size_t close = server.find(']');
        if (close == std::string::npos) {
            return std::nullopt;
        }
        std::optional<std::string> host = Ipv6UrlHost(server.substr(1, close - 1));
        if (!host) {
            return std::nullopt;
        }
        const std::string rest = server.substr(close + 1);
        if (rest.empty()) {
            return FtpServerAddress{*host, port};
        }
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
        return FtpServerAddress{*host, port};
    }
    const std::string host = server.substr(0, firstColon);
    if (host.empty() || !AllCharacters(host, IsHostNameCharacter)) {
        return std::nullopt;
    }
    if (firstColon == std::string::npos) {
        return FtpServerAddress{host, port};
    }
    return WithExplicitPort(host, server.substr(firstColon + 1));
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
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            encoded += escape;
        }
    }
    return encoded;
}

std::string FtpDirectoryUrlPath(const std::string& directory) {
    std::string path = "/";
    if (!directory.empty() && directory.front() == '/') {
        path += "%2F/";
    }
    std::size_t start = 0;
    while (start <= directory.size()) {
        std::size_t end = directory.find('/', start);
        if (end == std::string::npos) {
            end = directory.size();
        }
        if (end > start) {
            path += EncodeUrlSegment(directory.substr(start, end - start)) + "/";
        }
        start = end + 1;
    }
    return path;
}

std::string FtpBaseUrl(const FtpServerAddress& address) {
    return "ftp://" + address.urlHost + ":" + std::to_string(address.port);
}
