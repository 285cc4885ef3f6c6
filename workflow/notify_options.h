#pragma once

#include <optional>
#include <string>
#include <vector>

class SettingsReader;

/// Whom a job tells about its runs when nobody watches: the keys a settings file, a job file
/// or, for every job, $XDG_CONFIG_HOME/tidewell/notify.ini (section [Setting]) may hold. A key
/// the job's own file holds wins over notify.ini's; one it lacks is taken from there.
struct NotifyOptions {
    /// NOTIFY: "mailto:ADDRESS" and "http://" or "https://" web hooks, separated by spaces or
    /// commas. Told when a run fails after a success (or as the first run), and when a run
    /// succeeds after failures.
    std::optional<std::vector<std::string>> targets;
    /// PINGURL: the dead-man address; a GET to ".../start" as a run begins, to the address on
    /// success, a POST to ".../fail" with the reason on failure.
    std::optional<std::string> pingUrl;
    /// SMTP: "smtp://host[:port]" or "smtps://host[:port]" that sends the mail.
    std::optional<std::string> smtpServer;
    /// SMTPTLS: "1" requires STARTTLS on smtp://; "0" uses it when the server offers it.
    std::optional<bool> smtpTlsRequired;
    /// SMTPUSER: the login at the mail server; empty: no login. The password comes from the
    /// keyring or ~/.netrc, never from a settings file.
    std::optional<std::string> smtpUser;
    /// MAILFROM: the sender address of the mails.
    std::optional<std::string> mailFrom;
};

inline constexpr const char* kNotifyKey = "NOTIFY";
inline constexpr const char* kPingUrlKey = "PINGURL";
inline constexpr const char* kSmtpKey = "SMTP";
inline constexpr const char* kSmtpTlsKey = "SMTPTLS";
inline constexpr const char* kSmtpUserKey = "SMTPUSER";
inline constexpr const char* kMailFromKey = "MAILFROM";

/// The options `reader` holds; a key it lacks stays unset. Raises CFileException naming the file
/// and key for a value that is none: a NOTIFY target that is neither mailto:ADDRESS nor an
/// http(s) address with a host, a PINGURL that is no http(s) address, an SMTP address that is
/// neither smtp:// nor smtps:// with a host, SMTPTLS other than 0 or 1, or any value with
/// control characters.
NotifyOptions ReadNotifyOptions(const SettingsReader& reader);

/// `own` with each unset key taken from `shared`.
NotifyOptions MergeNotifyOptions(const NotifyOptions& own, const NotifyOptions& shared);

/// "$XDG_CONFIG_HOME/tidewell/notify.ini" (else under $HOME/.config); empty without a home.
std::string SharedNotifyFilePath();

/// The options of SharedNotifyFilePath(); none when the file does not exist. Raises
/// CFileException when it exists but cannot be read or holds a value that is none.
NotifyOptions ReadSharedNotifyOptions();

/// `address` (a target, ping or mail server address) as the run log and the window show it: a
/// password in it written as "***".
std::string NotifyAddressForDisplay(const std::string& address);
