#include "transfer/netrc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

#include "platform/secret_wipe.h"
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

/// Reads the whole file at `path` into `text`; false when it is missing, cannot be read or is
/// not a regular file (a FIFO put in its place is never waited on).
bool ReadNetrc(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat status;
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (ok) {
        // Room for the whole file at once: a growing string would leave copies behind.
        text.reserve(static_cast<std::size_t>(status.st_size) + 1);
    }
    char buffer[4096];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            ok = errno == EINTR;
            continue;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    WipeBytes(buffer, sizeof buffer);
    ::close(fd);
    return ok;
}

}  // namespace

std::string NetrcPath() {
    return UserHomeFolder() + "/.netrc";
}

std::optional<std::string> NetrcPassword(const std::string& host, const std::string& user,
                                         const std::string& path) {
    std::string text;
    if (!ReadNetrc(path, text)) {
        WipeSecret(text);
        return std::nullopt;
    }
    std::vector<std::string> tokens = Tokens(text);
    WipeSecret(text);
    std::vector<NetrcEntry> entries = Entries(tokens);
    for (std::string& token : tokens) {
        WipeSecret(token);
    }
    std::optional<std::string> found;
    for (const NetrcEntry& entry : entries) {
        if (!entry.isDefault && SameHost(entry.machine, host)) {
            if ((found = PasswordOf(entry, user))) {
                break;
            }
        }
    }
    if (!found) {
        for (const NetrcEntry& entry : entries) {
            if (entry.isDefault) {
                found = PasswordOf(entry, user);
                break;
            }
        }
    }
    // Every password of the file but the one returned is wiped before its memory goes back.
    for (NetrcEntry& entry : entries) {
        if (entry.password) {
            WipeSecret(*entry.password);
        }
    }
    return found;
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
