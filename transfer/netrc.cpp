#include "transfer/netrc.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

#include "transfer/ftp_url.h"
#include "transfer/user_home.h"

namespace {

bool SameHost(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

/// Splits the file into tokens: words between white space, or double-quoted strings with
/// backslash escapes. A "macdef" body, up to the next empty line, is left out.
std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> tokens;
    std::size_t at = 0;
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (at < text.size()) {
        if (isSpace(text[at])) {
            ++at;
            continue;
        }
        std::string token;
        if (text[at] == '"') {
            ++at;
            while (at < text.size() && text[at] != '"') {
                if (text[at] == '\\' && at + 1 < text.size()) {
                    ++at;
                }
                token += text[at++];
            }
            ++at;  // the closing quote
        } else {
            while (at < text.size() && !isSpace(text[at])) {
                token += text[at++];
            }
        }
        tokens.push_back(token);
        if (token == "macdef") {
            // The macro's name ends its line; its body runs to the first empty line.
            const std::size_t lineEnd = text.find('\n', at);
            const std::size_t bodyEnd =
                lineEnd == std::string::npos ? std::string::npos : text.find("\n\n", lineEnd);
            at = bodyEnd == std::string::npos ? text.size() : bodyEnd + 2;
        }
    }
    return tokens;
}

/// One "machine" or "default" entry.
struct NetrcEntry {
    bool isDefault = false;
    std::string machine;
    std::optional<std::string> login;
    std::optional<std::string> password;
};

std::vector<NetrcEntry> Entries(const std::vector<std::string>& tokens) {
    std::vector<NetrcEntry> entries;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        const bool hasValue = i + 1 < tokens.size();
        if (token == "machine" && hasValue) {
            entries.push_back(NetrcEntry{false, tokens[++i], std::nullopt, std::nullopt});
        } else if (token == "default") {
            entries.push_back(NetrcEntry{true, "", std::nullopt, std::nullopt});
        } else if (entries.empty() || !hasValue) {
            continue;  // a word outside any entry
        } else if (token == "login") {
            entries.back().login = tokens[++i];
        } else if (token == "password") {
            entries.back().password = tokens[++i];
        } else if (token == "account") {
            ++i;
        }
    }
    return entries;
}

std::optional<std::string> PasswordOf(const NetrcEntry& entry, const std::string& user) {
    if (entry.login && *entry.login != user) {
        return std::nullopt;
    }
    return entry.password;
}

}  // namespace

std::string NetrcPath() {
    return UserHomeFolder() + "/.netrc";
}

std::optional<std::string> NetrcPassword(const std::string& host, const std::string& user,
                                         const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    const std::vector<NetrcEntry> entries = Entries(Tokens(text.str()));
    for (const NetrcEntry& entry : entries) {
        if (!entry.isDefault && SameHost(entry.machine, host)) {
            if (std::optional<std::string> password = PasswordOf(entry, user)) {
                return password;
            }
        }
    }
    for (const NetrcEntry& entry : entries) {
        if (entry.isDefault) {
            return PasswordOf(entry, user);
        }
    }
    return std::nullopt;
}

std::optional<std::string> NetrcPassword(const std::string& host, const std::string& user) {
    return NetrcPassword(host, user, NetrcPath());
}

bool TypedPasswordIsOptional(const std::string& server, const std::string& user) {
    const std::optional<FtpServerAddress> address = ParseFtpServer(server);
    if (!address) {
        return false;  // the field's own check says what is wrong with it
    }
    return address->scheme == TransferScheme::kSftp ||
           NetrcPassword(PlainHost(*address), user).has_value();
}

std::optional<std::string> NetrcPasswordForServer(const std::string& server,
                                                  const std::string& user) {
    const std::optional<FtpServerAddress> address = ParseFtpServer(server);
    if (!address) {
        return std::nullopt;
    }
    return NetrcPassword(PlainHost(*address), user);
}
