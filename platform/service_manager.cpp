/*
 * Talks to systemd over Unix datagram sockets, with no library. Environment variables name the
 * notify socket, the watchdog interval and the journal stream. SendDatagram opens a new socket for
 * each message and sends it as one datagram. A journal entry is built field by field in the
 * journal's native protocol.
 */
#include "platform/service_manager.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

/// Sends `datagram` to the Unix datagram socket `path` ('@' first: the abstract namespace).
bool SendDatagram(const std::string& path, const std::string& datagram) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be absolute or start with '@', and must leave room in sun_path; an empty
    // variable fails here.
    if (path.empty() || path.size() >= sizeof address.sun_path ||
        (path[0] != '/' && path[0] != '@')) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    if (path[0] == '@') {
        address.sun_path[0] = '\0';
    }
    // For a path, the length counts the NUL that address{} already zeroed: "/run/x" gives offset
    // plus 7. An abstract name counts only its bytes: "@x" gives offset plus 2.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() +
                                                    (path[0] == '@' ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // MSG_NOSIGNAL keeps a failed send from raising SIGPIPE.
    const ssize_t sent = ::sendto(fd, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), length);
    ::close(fd);
    // A datagram sent only in part counts as a failure.
    return sent == static_cast<ssize_t>(datagram.size());
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

/// One field of the journal's native protocol: "NAME=value\n", or for a value with a line
/// feed the binary form: the name, a line feed, the length as 64-bit little-endian, the value.
std::string JournalField(const std::string& name, const std::string& value) {
    if (value.find('\n') == std::string::npos) {
        return name + "=" + value + "\n";
    }
    std::string field = name + "\n";
    // The length goes low byte first; a 300-byte value gives 2c 01 followed by six zero bytes.
    std::uint64_t size = value.size();
    for (int byte = 0; byte < 8; ++byte) {
        field += static_cast<char>(size & 0xFF);
        size >>= 8;
    }
    return field + value + "\n";
}

}  // namespace

bool NotifyServiceManager(const std::string& state) {
    return SendDatagram(Variable("NOTIFY_SOCKET"), state);
}

std::optional<std::chrono::microseconds> ServiceWatchdogInterval() {
    const std::string usec = Variable("WATCHDOG_USEC");
    const std::string pid = Variable("WATCHDOG_PID");
    // A WATCHDOG_PID naming another process means the interval is not meant for this one.
    if (usec.empty() || (!pid.empty() && pid != std::to_string(::getpid()))) {
        return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long long value = std::strtoull(usec.c_str(), &end, 10);
    // An empty string, trailing characters or a zero are all refused; "12x" stops at 'x' and gives
    // none.
    if (end == nullptr || *end != '\0' || value == 0) {
        return std::nullopt;
    }
    return std::chrono::microseconds(value);
}

bool StandardErrorIsJournal() {
    const std::string stream = Variable("JOURNAL_STREAM");
    struct stat status;
    if (stream.empty() || ::fstat(STDERR_FILENO, &status) != 0) {
        return false;
    }
    // The variable must match standard error's device and inode, written as decimal numbers joined
    // by a colon.
    return stream == std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

bool SendJournalEntry(const std::string& message, int priority,
                      const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string entry = JournalField("MESSAGE", message) +
                        JournalField("PRIORITY", std::to_string(priority)) +
                        JournalField("SYSLOG_IDENTIFIER", "tidewell");
    for (const auto& [name, value] : fields) {
        entry += JournalField(name, value);
    }
    return SendDatagram("/run/systemd/journal/socket", entry);
}
