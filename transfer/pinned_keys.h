#pragma once

#include <string>

/// The user's own file of trusted certificate keys: $XDG_CONFIG_HOME/tidewell/pinned-keys
/// (XDG_CONFIG_HOME is ~/.config when unset or not absolute). One pin a line:
/// "scheme://host:port sha256//<44 base64 characters>", the server in its canonical form.
std::string PinnedKeysPath();

/// What the pinned keys file says for one server.
struct PinnedKeyLookup {
    /// The pinned key, "sha256//<base64>"; empty when none is pinned for the server.
    std::string key;
    /// Why the file was ignored (others may change it, or it is not a plain file); empty when
    /// it was read or does not exist.
    std::string problem;
};

/// The key pinned for `server`, a server field (see ParseFtpServer), in the file at `path`.
/// Lines that are not exactly a server and a SHA-256 pin are ignored; so is the whole file when
/// another user owns it or others may write it or its folder.
PinnedKeyLookup LookUpPinnedKey(const std::string& server,
                                const std::string& path = PinnedKeysPath());

/// Whether `pin` is a SHA-256 public key pin: "sha256//" and 44 base64 characters.
bool IsSha256Pin(const std::string& pin);

/// The file of servers whose certificate passed the trust store's check at least once, beside
/// the pinned keys file: $XDG_CONFIG_HOME/tidewell/verified-servers.
std::string VerifiedServersPath();

/// Remembers that the certificate of `server` (canonical "scheme://host:port") with the key
/// `pin` passed the trust store's check. Best effort: a file that cannot be written is left.
void RememberVerifiedServer(const std::string& server, const std::string& pin,
                            const std::string& path = VerifiedServersPath());

/// Whether the certificate of `server` (canonical) passed the trust store's check before: its
/// later failure is then a changed certificate, not a first meeting.
bool WasVerifiedBefore(const std::string& server, const std::string& path = VerifiedServersPath());

/// Pins `pin` for `server` (canonical "scheme://host:port") by appending a line to the file at
/// `path`, creating its folder (mode 700) and the file (mode 600) when missing. Returns empty,
/// or why it was not pinned.
std::string AddPinnedKey(const std::string& server, const std::string& pin,
                         const std::string& path = PinnedKeysPath());
