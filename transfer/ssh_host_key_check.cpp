#include "transfer/ssh_host_key_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "transfer/known_hosts.h"
#include "transfer/sha256_text.h"
#include "transfer/text_lines.h"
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

/// Decides on the key the server shows: only a key that known_hosts holds for it passes.
int OnHostKey(void* data, int keyType, const char* key, std::size_t size) {
    (void)keyType;  // the type is read from the key itself
    auto* record = static_cast<SshHostKeyRecord*>(data);
    if (key == nullptr || size == 0) {
        record->Clear();
        record->match = SshHostKeyRecord::Match::kUnknown;
        return CURLKHMATCH_MISMATCH;
    }
    return JudgeHostKey(record, std::string(key, size)) ? CURLKHMATCH_OK : CURLKHMATCH_MISMATCH;
}

/// The order in which a key type known for the server is asked for: the types the transfer
/// library can ask for, strongest first.
constexpr const char* kPreferredKeyTypes[] = {
    "ssh-ed25519", "ecdsa-sha2-nistp256", "ecdsa-sha2-nistp384", "ecdsa-sha2-nistp521", "ssh-rsa",
    "ssh-dss",
};

void ClosePreferenceFile(SshHostKeyRecord& record) {
    if (record.preferenceFile >= 0) {
        ::close(record.preferenceFile);
        record.preferenceFile = -1;
    }
}

/// Tells the transfer library which host key type to ask for. It takes the type from the
/// first entry for the server in the known_hosts file it is given (for hashed files, the first
/// hashed entry of any host), so it is given a file in memory holding just the chosen entry,
/// by name in plain. The library's own check of that file is never used: OnHostKey decides.
void PreferKnownKeyType(CURL* curl, SshHostKeyRecord& record) {
    const std::vector<KnownHostKey> keys =
        KnownHostKeys(record.knownHostsPath, record.knownHostsName);
    const KnownHostKey* chosen = nullptr;
    for (const char* type : kPreferredKeyTypes) {
        for (const KnownHostKey& key : keys) {
            if (key.keyType == type) {
                chosen = &key;
                break;
            }
        }
        if (chosen != nullptr) {
            break;
        }
    }
    if (chosen == nullptr) {
        return;
    }
    const int fd = ::memfd_create("tidewell-host-key-type", MFD_CLOEXEC);
    if (fd < 0) {
        return;
    }
    const std::string text =
        record.knownHostsName + " " + chosen->keyType + " " + chosen->base64 + "\n";
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        ::close(fd);
        return;
    }
    record.preferenceFile = fd;
    record.preferredKeyType = chosen->keyType;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, path.c_str());
}

/// The fields of a known_hosts line "name type base64": false when it has not three.
bool SplitKnownHostsLine(const std::string& line, std::string& name, std::string& type,
                         std::string& key) {
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos || line.find(' ', second + 1) != std::string::npos) {
        return false;
    }
    name = line.substr(0, first);
    type = line.substr(first + 1, second - first - 1);
    key = line.substr(second + 1);
    return !name.empty() && !key.empty();
}

}  // namespace

std::string KnownHostsPath() {
    return UserHomeFolder() + "/.ssh/known_hosts";
}

std::string KnownHostsName(const std::string& host, int port) {
    return port == 22 ? host : "[" + host + "]:" + std::to_string(port);
}

bool JudgeHostKey(SshHostKeyRecord* record, const std::string& blob) {
    record->Clear();
    if (blob.empty()) {
        record->match = SshHostKeyRecord::Match::kUnknown;
        return false;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(blob.data());
    record->keyType = BlobKeyType(bytes, blob.size());
    record->fingerprint = "SHA256:" + Sha256Base64(bytes, blob.size(), false);
    record->knownHostsLine =
        record->knownHostsName + " " + record->keyType + " " + Base64(bytes, blob.size());
    const KnownHostsFinding finding =
        CheckKnownHostKey(record->knownHostsPath, record->knownHostsName, blob);
    record->decidingLine = finding.line;
    record->decidingKeyType = finding.lineKeyType;
    record->problem = finding.problem;
    switch (finding.verdict) {
        case KnownHostsFinding::Verdict::kKnown:
            record->match = SshHostKeyRecord::Match::kKnown;
            return true;
        case KnownHostsFinding::Verdict::kChanged:
            record->match = SshHostKeyRecord::Match::kChanged;
            break;
        case KnownHostsFinding::Verdict::kRevoked:
            record->match = SshHostKeyRecord::Match::kRevoked;
            break;
        case KnownHostsFinding::Verdict::kUnreadable:
            record->match = SshHostKeyRecord::Match::kUnreadable;
            break;
        case KnownHostsFinding::Verdict::kUnknown:
            record->match = SshHostKeyRecord::Match::kUnknown;
            break;
    }
    return false;
}

std::optional<UntrustedPeer> RefusedHostKeyPeer(const SshHostKeyRecord& record,
                                                const std::string& server,
                                                const std::string& hostAndPort) {
    using Match = SshHostKeyRecord::Match;
    if (record.fingerprint.empty() ||
        (record.match != Match::kUnknown && record.match != Match::kChanged &&
         record.match != Match::kRevoked)) {
        return std::nullopt;
    }
    UntrustedPeer peer;
    peer.kind = UntrustedPeer::Kind::kSshHostKey;
    peer.server = server;
    peer.hostAndPort = hostAndPort;
    peer.revoked = record.match == Match::kRevoked;
    peer.changed = record.match == Match::kChanged || peer.revoked;
    if (peer.changed) {
        peer.knownHostsEntry = record.knownHostsPath + ":" + std::to_string(record.decidingLine);
        peer.knownKeyType = record.decidingKeyType;
    }
    peer.keyType = record.keyType;
    peer.fingerprint = record.fingerprint;
    peer.trustEntry = record.knownHostsLine;
    return peer;
}

SshHostKeyRecord::~SshHostKeyRecord() {
    ClosePreferenceFile(*this);
}

void CheckSshHostKeys(CURL* curl, SshHostKeyRecord* record) {
    // Every key the server shows goes to OnHostKey, whatever the known_hosts file given to the
    // library for the key type says.
    curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYFUNCTION, OnHostKey);
    curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYDATA, record);
    PreferKnownKeyType(curl, *record);
}

bool StopPreferringKnownKeyType(CURL* curl, SshHostKeyRecord* record) {
    if (record->preferredKeyType.empty()) {
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, nullptr);
    record->preferredKeyType.clear();
    ClosePreferenceFile(*record);
    return true;
}

std::string AddKnownHost(const std::string& path, const std::string& line) {
    std::string name;
    std::string type;
    std::string key;
    std::string blob;
    if (!SplitKnownHostsLine(line, name, type, key) || !IsSshKeyTypeName(type) ||
        name.find_first_of("\r\n\t#") != std::string::npos || !DecodeBase64(key, blob)) {
        return "The host key is not in a form known_hosts takes; it was not added";
    }
    const KnownHostsFinding finding = CheckKnownHostKey(path, name, blob);
    switch (finding.verdict) {
        case KnownHostsFinding::Verdict::kKnown:
            return "";
        case KnownHostsFinding::Verdict::kUnknown:
            break;
        case KnownHostsFinding::Verdict::kUnreadable:
            return finding.problem;
        case KnownHostsFinding::Verdict::kChanged:
        case KnownHostsFinding::Verdict::kRevoked:
            return path + ":" + std::to_string(finding.line) + " holds another key for " + name +
                   "; a changed key is not trusted from here";
    }
    std::string entryName = name;
    if (KnownHostsFileIsHashed(path)) {
        unsigned char salt[20];
        if (RAND_bytes(salt, sizeof salt) != 1) {
            return "No random salt for the hashed name in " + path + "; the key was not added";
        }
        entryName = HashedKnownHostsName(name, std::string(reinterpret_cast<char*>(salt), 20));
    }
    const std::string entry = entryName + " " + type + " " + key;
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return "Cannot create " + folder + ": " + std::strerror(errno);
        }
    }
    const std::string reason = AppendTextLine(path, entry, LinkPolicy::Follow);
    return reason.empty() ? reason : reason + "; the key was not added";
}
