#pragma once

#include <optional>
#include <string>

/// Job passwords in the desktop keyring (the Secret Service of GNOME Keyring, or KWallet),
/// stored under the service "tidewell" with the job's name as the key. Never in a file, the
/// log or an argument. Each call waits for the keyring in a nested event loop, at most
/// kKeyringWaitMs; call it on a thread that has a Qt event loop.

inline constexpr int kKeyringWaitMs = 15000;

/// What a keyring call came to.
struct KeyringAnswer {
    /// The keyring answered: the password was stored, or read (then in `password`; nothing when
    /// it holds none for the job).
    bool answered = false;
    std::optional<std::string> password;
    /// Why the keyring did not answer ("no keyring service is running", ...).
    std::string problem;
};

/// The password kept for the job `job`.
KeyringAnswer ReadJobPassword(const std::string& job);
/// Keeps `password` for the job `job`, replacing any kept before.
KeyringAnswer StoreJobPassword(const std::string& job, const std::string& password);
/// Forgets the password of the job `job` (a removed job).
KeyringAnswer DeleteJobPassword(const std::string& job);
