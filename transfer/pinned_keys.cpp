#include "transfer/pinned_keys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "transfer/ftp_url.h"
#include "transfer/text_lines.h"
#include "transfer/user_home.h"

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

/// Why a file or folder with `status` may not hold trust decisions: empty when only the user
/// may change it.
std::string OwnershipProblem(const struct stat& status, const std::string& path, bool folder) {
    if (status.st_uid != ::getuid()) {
        return path + " belongs to another user";
    }
    if ((status.st_mode & 022) != 0) {
        return "others may change " + path + " (chmod " + (folder ? "700 " : "600 ") + path + ")";
    }
    return "";
}

/// The canonical form of a server field, or nothing when it names no server.
std::optional<std::string> Canonical(const std::string& server) {
    const std::optional<FtpServerAddress> address = ParseFtpServer(server);
    if (!address) {
        return std::nullopt;
    }
    return CanonicalServer(*address);
}

/// Creates `folder` and the folders above it that are missing, the new ones with mode 700.
bool MakeFolders(const std::string& folder) {
    if (folder.empty() || folder == "/" || folder == ".") {
        return true;
    }
    struct stat status;
    if (::stat(folder.c_str(), &status) == 0) {
        return S_ISDIR(status.st_mode);
    }
    if (!MakeFolders(FolderOf(folder))) {
        return false;
    }
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

namespace {

std::string ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string folder =
        config != nullptr && config[0] == '/' ? std::string(config) : UserHomeFolder() + "/.config";
    return folder + "/tidewell";
}

/// The whole text of the regular file at `path`, never through a link; empty when it cannot
/// be read.
std::string ReadSmallFile(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return text;
    }
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        char buffer[4096];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return text;
}

/// Whether `text` holds a line that starts with `prefix`.
bool HoldsLineStarting(const std::string& text, const std::string& prefix) {
    std::size_t start = 0;
    while (start < text.size()) {
        if (text.compare(start, prefix.size(), prefix) == 0) {
            return true;
        }
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string PinnedKeysPath() {
    return ConfigFolder() + "/pinned-keys";
}

std::string VerifiedServersPath() {
    return ConfigFolder() + "/verified-servers";
}

void RememberVerifiedServer(const std::string& server, const std::string& pin,
                            const std::string& path) {
    if (server.empty() || !IsSha256Pin(pin) || server.find_first_of(" \r\n") != std::string::npos) {
        return;
    }
    const std::string line = server + " " + pin;
    if (HoldsLineStarting(ReadSmallFile(path), line + "\n")) {
        return;
    }
    if (!MakeFolders(FolderOf(path))) {
        return;
    }
    // Best effort: the next verified login tries again.
    AppendTextLine(path, line, LinkPolicy::Refuse);
}

bool WasVerifiedBefore(const std::string& server, const std::string& path) {
    return !server.empty() && HoldsLineStarting(ReadSmallFile(path), server + " ");
}

bool IsSha256Pin(const std::string& pin) {
    static const std::string prefix = "sha256//";
    if (pin.size() != prefix.size() + 44 || pin.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    // 32 bytes: 43 base64 characters and one "=".
    for (std::size_t i = prefix.size(); i + 1 < pin.size(); ++i) {
        const char c = pin[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!letter) {
            return false;
        }
    }
    return pin.back() == '=';
}

PinnedKeyLookup LookUpPinnedKey(const std::string& server, const std::string& path) {
    PinnedKeyLookup lookup;
    const std::optional<std::string> canonical = Canonical(server);
    if (!canonical) {
        return lookup;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) {
            lookup.problem = "the pinned keys in " + path +
                             " are ignored: it cannot be read: " + std::strerror(errno);
        }
        return lookup;
    }
    struct stat status;
    struct stat folderStatus;
    std::string problem;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        problem = path + " is not a regular file";
    } else if (::stat(FolderOf(path).c_str(), &folderStatus) != 0) {
        problem = FolderOf(path) + " cannot be read";
    } else {
        problem = OwnershipProblem(status, path, false);
        if (problem.empty()) {
            problem = OwnershipProblem(folderStatus, FolderOf(path), true);
        }
    }
    std::string text;
    if (problem.empty()) {
        char buffer[4096];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                problem = path + " cannot be read: " + std::strerror(errno);
                break;
            }
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    if (!problem.empty()) {
        lookup.problem = "the pinned keys in " + path + " are ignored: " + problem;
        return lookup;
    }
    for (const std::string& line : SplitTextLines(text)) {
        // Exactly "server pin": the transfer library would also take a file name or a list of
        // keys in the pin's place, which a pin line must never smuggle in.
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) {
            continue;
        }
        const std::string pin = line.substr(space + 1);
        const std::string named = line.substr(0, space);
        if (!IsSha256Pin(pin) || named.find("://") == std::string::npos ||
            Canonical(named) != canonical) {
            continue;
        }
        lookup.key = pin;
        return lookup;
    }
    return lookup;
}

std::string AddPinnedKey(const std::string& server, const std::string& pin,
                         const std::string& path) {
    const std::optional<std::string> canonical = Canonical(server);
    if (!canonical || !IsSha256Pin(pin)) {
        return "\"" + pin + "\" is not a SHA-256 key pin for a server";
    }
    if (!MakeFolders(FolderOf(path))) {
        return "Cannot create " + FolderOf(path) + ": " + std::strerror(errno);
    }
    return AppendTextLine(path, *canonical + " " + pin, LinkPolicy::Refuse);
}
