#pragma once

#include <optional>
#include <string>

struct JobSettings;

/// Job passwords in the desktop keyring (the Secret Service of GNOME Keyring, or KWallet),
/// stored under the service "tidewell", each keyed by the job, its FTP user and its server
/// ("prices webmaster@ftp://example.org:21"), so that a password only ever goes to the server
/// and account it was kept for. Never in a file, the log or an argument. Each call waits for the
/// keyring in a nested event loop, at most kKeyringWaitMs; call it on a thread that has a Qt
/// event loop.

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

/// The key of the job `job`'s password for the server and user of `settings`.
std::string JobPasswordKey(const std::string& job, const JobSettings& settings);

/// The password kept for the job `job` publishing with `settings` (their server and user). An
/// entry kept under the job's name alone, as earlier versions did, is taken for the server and
/// user the job names now: it is moved to their key, and never used for any other.
KeyringAnswer ReadJobPassword(const std::string& job, const JobSettings& settings);
/// The password of the job `job` of the jobs folder, for the server and user its file names;
/// nothing when the file cannot be read.
KeyringAnswer ReadJobPassword(const std::string& job);
/// Keeps `password` for the job `job` publishing with `settings`, replacing any kept before
/// for that server and user.
KeyringAnswer StoreJobPassword(const std::string& job, const JobSettings& settings,
                               const std::string& password);
/// Forgets the password of the job `job` for the server and user of `settings`, and any kept
/// under the job's name alone (a removed job).
KeyringAnswer DeleteJobPassword(const std::string& job, const JobSettings& settings);

/// The secret kept under `key` itself, for logins that belong to no job (a mail server's,
/// "smtp:USER@HOST"; such a key is never a job's name).
KeyringAnswer ReadKeyringSecret(const std::string& key);
/// Keeps `password` under `key`, replacing what was kept there.
KeyringAnswer StoreKeyringSecret(const std::string& key, const std::string& password);
