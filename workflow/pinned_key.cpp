#include "workflow/pinned_key.h"

#include <exception>
#include <optional>

#include "platform/file_exception.h"
#include "platform/profile.h"
#include "transfer/ftp_url.h"
#include "transfer/ssh_host_key_check.h"
#include "workflow/settings_file.h"

std::string PinnedKeyFor(const std::string& server, const std::string& settingsPath) {
    const std::optional<FtpServerAddress> address = ParseFtpServer(server);
    if (!address) {
        return "";
    }
    std::optional<std::string> stored;
    try {
        // Read whole: a pin is longer than the values "Read Setting" takes.
        stored = CProfileDocument::Load(settingsPath).GetValue(kSettingsSection, kPinnedKeySetting);
    } catch (const std::exception&) {
        return "";  // an unreadable file pins nothing; the run then says what it found
    }
    if (!stored) {
        return "";
    }
    const std::size_t space = stored->find(' ');
    if (space == std::string::npos || stored->substr(0, space) != CanonicalServer(*address)) {
        return "";
    }
    return stored->substr(space + 1);
}

std::string TrustPeer(const UntrustedPeer& peer, const std::string& settingsPath) {
    if (peer.changed) {
        return "A changed key is not trusted from here";
    }
    if (peer.kind == UntrustedPeer::Kind::kSshHostKey) {
        return AddKnownHost(KnownHostsPath(), peer.trustEntry);
    }
    try {
        WritePrivateProfileString(kSettingsSection, kPinnedKeySetting,
                                  peer.server + " " + peer.trustEntry, settingsPath);
    } catch (const CFileException& error) {
        return error.Describe();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}
