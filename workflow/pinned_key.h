#pragma once

#include <string>

#include "transfer/untrusted_peer.h"

/// The settings key that once held a trusted certificate key. Settings files are never read for
/// it: a pin is a trust decision of the user, kept in the user's own pinned keys file (see
/// PinnedKeysPath), never taken from a file that may come from elsewhere.
inline constexpr const char* kPinnedKeySetting = "PINNEDKEY";

/// The note shown when a settings file still holds a PINNEDKEY value.
std::string PinnedKeySettingNote(const std::string& settingsPath);

/// Trusts `peer` as the user chose after seeing its fingerprint: a host key goes into
/// ~/.ssh/known_hosts, a certificate's key is pinned for its server in the user's pinned keys
/// file. A changed key is never trusted this way. Returns empty, or why not.
std::string TrustPeer(const UntrustedPeer& peer);
