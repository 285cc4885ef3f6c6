/*
 * Reads, checks and merges the notification keys of a settings file, a job file or the shared
 * notify.ini. ReadNotifyOptions first refuses any key holding control characters, then parses each
 * present key, throwing CFileException through Refuse at the first unusable value.
 * MergeNotifyOptions fills each unset key of a job's own options from the shared ones that
 * ReadSharedNotifyOptions loads, so a key set even to an empty value in the job's file hides the
 * shared one.
 */
#include "workflow/notify_options.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/file_exception.h"
#include "platform/user_folders.h"
#include "transfer/public_page_check.h"
#include "workflow/publish_options.h"
#include "workflow/settings_file.h"

namespace {

// The cast keeps UTF-8 bytes above 127 from reaching iscntrl as negative values, which would be
// undefined.
bool HasControlCharacters(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); });
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

/// Why `address` cannot be a mail address of mailto:: empty when it can. One '@' with text on
/// both sides, nothing that would end an SMTP command or a header.
std::string MailAddressProblem(const std::string& address) {
    // Exactly one '@', neither first nor last: "a@b" passes; "@b", "a@" and "a@b@c" are refused.
    const std::size_t at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == address.size() ||
        address.find('@', at + 1) != std::string::npos) {
        return "\"" + address + "\" is no mail address";
    }
    if (address.find_first_of(" <>,;\"") != std::string::npos) {
        return "the mail address \"" + address + "\" holds a character it may not hold";
    }
    return {};
}

/// Why `target` cannot be a NOTIFY target; empty when it can.
std::string TargetProblem(const std::string& target) {
    if (StartsWithIgnoringCase(target, "mailto:")) {
        return MailAddressProblem(target.substr(7));
    }
    if (StartsWithIgnoringCase(target, "http://") || StartsWithIgnoringCase(target, "https://")) {
        return PublicUrlProblem(target);
    }
    // The target is shown with any password in it hidden, since this reason ends up in the
    // exception text.
    return "\"" + NotifyAddressForDisplay(target) +
           "\" is neither mailto:ADDRESS nor an http:// or https:// address";
}

std::string SmtpServerProblem(const std::string& server) {
    for (const char* scheme : {"smtp://", "smtps://"}) {
        if (StartsWithIgnoringCase(server, scheme)) {
            const std::size_t host = std::string(scheme).size();
            if (host >= server.size() || server[host] == '/' || server[host] == ':') {
                return "an SMTP address names a host after " + std::string(scheme);
            }
            return {};
        }
    }
    return "an SMTP address starts with smtp:// or smtps://";
}

// Marked noreturn so callers can follow it with code that assumes the value was usable.
[[noreturn]] void Refuse(const SettingsReader& reader, const char* key, const std::string& why) {
    throw CFileException(reader.Path(), "read",
                         std::string("the value of ") + key + " cannot be used: " + why);
}

}  // namespace

NotifyOptions ReadNotifyOptions(const SettingsReader& reader) {
    NotifyOptions options;
    for (const char* key :
         {kNotifyKey, kPingUrlKey, kSmtpKey, kSmtpTlsKey, kSmtpUserKey, kMailFromKey}) {
        // All six keys are checked before any is parsed; SMTPUSER gets no other check than this
        // one.
        if (reader.Has(key) && HasControlCharacters(reader.Value(key))) {
            Refuse(reader, key, "it holds control characters");
        }
    }
    if (reader.Has(kNotifyKey)) {
        std::vector<std::string> targets;
        std::string text = reader.Value(kNotifyKey);
        // Commas become spaces and runs of spaces are skipped, so "a, b,,c" yields three targets;
        // an empty NOTIFY yields an empty list that is still set and so silences notify.ini's
        // targets.
        std::replace(text.begin(), text.end(), ',', ' ');
        std::size_t at = 0;
        while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
            // find returns npos for the last piece, hence the clamp to the text's end.
            const std::size_t end = std::min(text.find(' ', at), text.size());
            targets.push_back(text.substr(at, end - at));
            at = end;
        }
        // Every target is checked before any is kept; one bad target refuses the whole key.
        for (const std::string& target : targets) {
            if (const std::string problem = TargetProblem(target); !problem.empty()) {
                Refuse(reader, kNotifyKey, problem);
            }
        }
        options.targets = std::move(targets);
    }
    if (reader.Has(kPingUrlKey)) {
        options.pingUrl = reader.Value(kPingUrlKey);
        if (const std::string problem = PublicUrlProblem(*options.pingUrl); !problem.empty()) {
            Refuse(reader, kPingUrlKey, problem);
        }
    }
    if (reader.Has(kSmtpKey)) {
        options.smtpServer = reader.Value(kSmtpKey);
        if (const std::string problem = SmtpServerProblem(*options.smtpServer);
            !options.smtpServer->empty() && !problem.empty()) {
            Refuse(reader, kSmtpKey, problem);
        }
    }
    if (reader.Has(kSmtpTlsKey)) {
        const std::string value = reader.Value(kSmtpTlsKey);
        // Only the exact strings "0" and "1" pass; "true" or " 1" are refused.
        if (value != "0" && value != "1") {
            Refuse(reader, kSmtpTlsKey, "it must be 1 or 0");
        }
        options.smtpTlsRequired = value == "1";
    }
    if (reader.Has(kSmtpUserKey)) {
        options.smtpUser = reader.Value(kSmtpUserKey);
    }
    if (reader.Has(kMailFromKey)) {
        options.mailFrom = reader.Value(kMailFromKey);
        // As with SMTP, an empty MAILFROM is allowed and still overrides the shared sender.
        if (const std::string problem = MailAddressProblem(*options.mailFrom);
            !options.mailFrom->empty() && !problem.empty()) {
            Refuse(reader, kMailFromKey, problem);
        }
    }
    return options;
}

NotifyOptions MergeNotifyOptions(const NotifyOptions& own, const NotifyOptions& shared) {
    NotifyOptions merged = own;
    // Generic so one lambda serves every optional member; only an unset member takes the shared
    // value.
    const auto take = [](auto& mine, const auto& theirs) {
        if (!mine) {
            mine = theirs;
        }
    };
    take(merged.targets, shared.targets);
    take(merged.pingUrl, shared.pingUrl);
    take(merged.smtpServer, shared.smtpServer);
    take(merged.smtpTlsRequired, shared.smtpTlsRequired);
    take(merged.smtpUser, shared.smtpUser);
    take(merged.mailFrom, shared.mailFrom);
    return merged;
}

std::string SharedNotifyFilePath() {
    const std::string folder = TidewellConfigFolder();
    // An empty folder gives an empty path, which ReadSharedNotifyOptions treats as no shared file.
    return folder.empty() ? std::string() : folder + "/notify.ini";
}

NotifyOptions ReadSharedNotifyOptions() {
    const std::string path = SharedNotifyFilePath();
    std::error_code error;
    // The error_code overload reports a failed check as false instead of throwing, so an
    // unreadable folder counts as no file.
    if (path.empty() || !std::filesystem::exists(path, error)) {
        return {};
    }
    return ReadNotifyOptions(SettingsReader::Load(path));
}

std::string NotifyAddressForDisplay(const std::string& address) {
    return PublicAddressForDisplay(address);
}
