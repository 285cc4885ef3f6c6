#pragma once

#include <optional>
#include <string>

/// The protocol the "FTP Server" field names with its scheme.
enum class TransferScheme {
    kFtp,    ///< no scheme or "ftp://": plain FTP
    kFtpes,  ///< "ftpes://": FTP that switches to TLS with AUTH TLS before the login
    kFtps,   ///< "ftps://": FTP inside TLS from the first byte (implicit TLS)
    kSftp,   ///< "sftp://": the SSH file transfer protocol
};

/// Where a server listens and how to talk to it, parsed from the "FTP Server" field.
struct FtpServerAddress {
    TransferScheme scheme = TransferScheme::kFtp;
    /// The host as it goes into a URL: a name, an IPv4 address or a bracketed IPv6 address.
    std::string urlHost;
    int port = 0;
};

/// The FTP protocol's default port.
constexpr int kDefaultFtpPort = 21;

/// The port a scheme uses when the field names none: 21, 21, 990, 22.
int DefaultPort(TransferScheme scheme);
/// The scheme as the field writes it: "ftp", "ftpes", "ftps", "sftp".
const char* SchemeName(TransferScheme scheme);
/// The protocol as reasons name it: "FTP", "FTPS", "SFTP".
const char* ProtocolName(TransferScheme scheme);
/// Whether the scheme is FTP with its control and data connections in TLS.
bool UsesTls(TransferScheme scheme);
/// Whether the scheme is one of the FTP family (plain or in TLS), which knows active mode.
bool IsFtpFamily(TransferScheme scheme);

/// Parses the "FTP Server" field: an optional scheme ("ftp://", "ftpes://", "ftps://",
/// "sftp://", in any case) followed by "host", "host:port", "[ipv6]" or "[ipv6]:port" (a bare
/// IPv6 address is accepted as well); a "/" may end the field after a scheme. `defaultPort`
/// applies when no port is given; 0 stands for the scheme's default port. Returns nothing for
/// an unknown scheme, an empty host, a bad port, or characters that have no place in a host.
std::optional<FtpServerAddress> ParseFtpServer(const std::string& server, int defaultPort = 0);

/// Why ParseFtpServer refuses `server`, one line for the user; empty when it is valid.
std::string ServerFieldProblem(const std::string& server);

/// The host without URL brackets or zone encoding ("::1", "ftp.example.com"): how ~/.netrc and
/// ~/.ssh/known_hosts name it.
std::string PlainHost(const FtpServerAddress& address);

/// "ftpes://host:port": the field's canonical form, which names one server whatever case or
/// default port the user typed.
std::string CanonicalServer(const FtpServerAddress& address);

/// True when `text` holds a control character (a line break among them), which could end an FTP
/// command early and start another.
bool HoldsControlCharacter(const std::string& text);

/// Percent-encodes every byte of `segment` that is not unreserved in a URL, "/" included.
std::string EncodeUrlSegment(const std::string& segment);

/// The URL path of `directory` on an FTP server, starting and ending with "/": each segment
/// percent-encoded on its own; an absolute directory (starting with "/") begins with the segment
/// "%2F", which makes the client change to the root first; empty segments are dropped.
std::string FtpDirectoryUrlPath(const std::string& directory);

/// The URL path of `directory` for `scheme`. FTP as FtpDirectoryUrlPath; SFTP starts a relative
/// directory with "/~/", the folder the login starts in (the user's home), and an absolute one
/// with "/". Either way a relative directory means the same: below the login folder.
std::string DirectoryUrlPath(TransferScheme scheme, const std::string& directory);

/// "ftp://host:port" for `address`: "ftp" for plain FTP and for FTP that switches to TLS,
/// "ftps" for implicit TLS, "sftp" for SFTP.
std::string FtpBaseUrl(const FtpServerAddress& address);
