/*
 * Builds the note for an outdated pinned-key setting and stores a user's trust choice for a host
 * key or a certificate key.
 */
#include "workflow/pinned_key.h"

#include "transfer/pinned_keys.h"
#include "transfer/ssh_host_key_check.h"

std::string PinnedKeySettingNote(const std::string& settingsPath) {
    return "The settings file \"" + settingsPath + "\" holds a pinned certificate key (" +
           kPinnedKeySetting +
           "), which is no longer read from settings files. Trusted certificate keys now live "
           "in " +
           PinnedKeysPath() +
           "; when the server's certificate is refused, check its key and trust it again.";
}

std::string TrustPeer(const UntrustedPeer& peer) {
    // A changed key is refused before any file is touched.
    if (peer.changed) {
        return "A changed key is not trusted from here";
    }
    // Host keys go to known_hosts; every other kind is pinned for its server.
    if (peer.kind == UntrustedPeer::Kind::kSshHostKey) {
        return AddKnownHost(KnownHostsPath(), peer.trustEntry);
    }
    return AddPinnedKey(peer.server, peer.trustEntry);
}
