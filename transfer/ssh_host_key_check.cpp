#include "transfer/ssh_host_key_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "transfer/sha256_text.h"
#include "transfer/user_home.h"

namespace {

/// The key type that an SSH public key blob names in its first field (a 32-bit length and the
/// name); empty when the blob is too short to hold one.
std::string BlobKeyType(const unsigned char* blob, std::size_t size) {
    if (size < 4) {
        return "";
    }
    const std::size_t length = (std::size_t{blob[0]} << 24) | (std::size_t{blob[1]} << 16) |
                               (std::size_t{blob[2]} << 8) | std::size_t{blob[3]};
    if (length == 0 || length > 64 || length > size - 4) {
        return "";
    }
    return std::string(reinterpret_cast<const char*>(blob + 4), length);
}

/// The transfer library's verdict on the server's host key against known_hosts.
int OnHostKey(CURL*, const curl_khkey* knownKey, const curl_khkey* foundKey, curl_khmatch match,
              void* data) {
    (void)knownKey;
    auto* record = static_cast<SshHostKeyRecord*>(data);
    record->Clear();
    // The library hands the server's key as its raw blob (with its length).
    const auto* blob = reinterpret_cast<const unsigned char*>(foundKey->key);
    const std::size_t size = foundKey->len;
    if (blob != nullptr && size > 0) {
        record->keyType = BlobKeyType(blob, size);
        record->fingerprint = "SHA256:" + Sha256Base64(blob, size, false);
        record->knownHostsLine =
            record->knownHostsName + " " + record->keyType + " " + Base64(blob, size);
    }
    switch (match) {
        case CURLKHMATCH_OK:
            record->match = SshHostKeyRecord::Match::kKnown;
            return CURLKHSTAT_FINE;
        case CURLKHMATCH_MISMATCH:
            record->match = SshHostKeyRecord::Match::kChanged;
            return CURLKHSTAT_REJECT;
        default:
            record->match = SshHostKeyRecord::Match::kUnknown;
            return CURLKHSTAT_REJECT;
    }
}

}  // namespace

std::string KnownHostsPath() {
    return UserHomeFolder() + "/.ssh/known_hosts";
}

std::string KnownHostsName(const std::string& host, int port) {
    return port == 22 ? host : "[" + host + "]:" + std::to_string(port);
}

void CheckSshHostKeys(CURL* curl, SshHostKeyRecord* record) {
    // The library checks host keys only when it is given a known_hosts file; one that does not
    // exist yet makes every key unknown.
    curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, record->knownHostsPath.c_str());
    curl_easy_setopt(curl, CURLOPT_SSH_KEYFUNCTION, OnHostKey);
    curl_easy_setopt(curl, CURLOPT_SSH_KEYDATA, record);
}

std::string AddKnownHost(const std::string& path, const std::string& line) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return "Cannot create " + folder + ": " + std::strerror(errno);
        }
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return "Cannot open " + path + ": " + std::strerror(errno);
    }
    // A file whose last line lacks its line end gets one first.
    std::string text = line + "\n";
    struct stat status;
    if (::fstat(fd, &status) == 0 && status.st_size > 0) {
        char last = '\n';
        if (::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n') {
            text = "\n" + text;
        }
    }
    const ssize_t written = ::write(fd, text.data(), text.size());
    const int error = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(text.size())) {
        return "Cannot write " + path + ": " + std::strerror(error);
    }
    return "";
}
