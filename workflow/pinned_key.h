#pragma once

#include <string>

#include "transfer/untrusted_peer.h"

/// The settings key that holds the certificate key the user trusted: the server's canonical
/// field and the pin, "ftpes://host:21 sha256//<base64>". Never a password.
inline constexpr const char* kPinnedKeySetting = "PINNEDKEY";

/// The pin stored in the settings file at `settingsPath` for the server that the field
/// `server` names; empty when none is stored, or it is stored for another server.
std::string PinnedKeyFor(const std::string& server, const std::string& settingsPath);

/// Trusts `peer` as the user chose after seeing its fingerprint: a host key goes into
/// ~/.ssh/known_hosts, a certificate's key is pinned for its server in the settings file at
/// `settingsPath`. A changed key is never trusted this way. Returns empty, or why not.
std::string TrustPeer(const UntrustedPeer& peer, const std::string& settingsPath);
