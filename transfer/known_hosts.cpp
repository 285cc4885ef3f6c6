/*
 * Reads an OpenSSH known_hosts file and says what it holds for one host's key. ReadKnownHosts
 * loads the whole file, and only a regular file. LinesForHost then splits it into lines, drops
 * comments, markers other than "@revoked" and keys that are not base64, and keeps the lines whose
 * host field names the host, either through a hashed "|1|" name or through a wildcard pattern
 * list. CheckKnownHostKey ranks a revoked match first, then an exact match, then a changed key,
 * and KnownHostKeys lists the keys that are not revoked. Nothing is cached, so each call reads the
 * file again.
 */
#include "transfer/known_hosts.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "transfer/sha256_text.h"
#include "transfer/text_lines.h"

namespace {

/// The text of the file at `path`; nothing with `problem` set when it exists but cannot be
/// read, nothing with `problem` empty when it does not exist.
std::optional<std::string> ReadKnownHosts(const std::string& path, std::string& problem) {
    // Cleared first, so that a missing file (empty problem) can be told apart from an unreadable
    // one (problem set).
    problem.clear();
    // Not blocking on a FIFO put where the file belongs; only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A missing file is not a fault: CheckKnownHostKey turns ENOENT into its default kUnknown
    // finding.
    if (fd < 0) {
        if (errno != ENOENT) {
            problem = path + " cannot be read: " + std::strerror(errno);
        }
        return std::nullopt;
    }
    struct stat status;
    // A directory, FIFO or device at the path is refused once open, before any read, so the read
    // loop below only ever sees a regular file.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        problem = path + " is not a regular file";
        return std::nullopt;
    }
    std::string text;
    char buffer[8192];
    // Reads until read returns 0 and retries after EINTR; any other error throws away the text
    // read so far.
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            problem = path + " cannot be read: " + std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

/// Decodes standard base64 (with or without padding); nothing when `text` is not base64.
std::optional<std::string> DecodeBase64(const std::string& text) {
    // An empty salt or hash field is not base64, so HostFieldMatches refuses that line.
    if (text.empty()) {
        return std::nullopt;
    }
    std::string padded = text;
    // Padding left off is put back so the length is a multiple of 4: "QUI" becomes "QUI=".
    while (padded.size() % 4 != 0) {
        padded += '=';
    }
    for (std::size_t i = 0; i < padded.size(); ++i) {
        const char c = padded[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '+' || c == '/';
        // '=' is accepted only in the last two places: in "A=BC" the '=' at index 1 fails, since 1
        // + 2 < 4.
        if (!letter && !(c == '=' && i + 2 >= padded.size())) {
            return std::nullopt;
        }
    }
    // EVP_DecodeBlock writes 3 bytes for every 4 characters, so this is exactly its output size.
    std::string decoded(padded.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                                       reinterpret_cast<const unsigned char*>(padded.data()),
                                       static_cast<int>(padded.size()));
    if (length < 0) {
        return std::nullopt;
    }
    // The decoder counts the padding as zero bytes.
    std::size_t size = static_cast<std::size_t>(length);
    // One byte is dropped for each trailing '='. For example, "QUI=" decodes as 3 bytes and is cut
    // to 2.
    for (std::size_t i = padded.size(); i > 0 && padded[i - 1] == '='; --i) {
        --size;
    }
    decoded.resize(size);
    return decoded;
}

// ASCII only and independent of the locale, so names and patterns fold the same way everywhere.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

/// OpenSSH's wildcard match: "*" any run of characters, "?" any one character.
bool WildcardMatch(const char* text, const char* pattern) {
    // Backtracking match. A run of '*' collapses to one, a trailing '*' matches the rest, and
    // otherwise the rest of the pattern is tried at each later position of the text: "*.lan"
    // against "nas.lan" succeeds when the rest ".lan" is tried at index 3.
    for (;;) {
        if (*pattern == '\0') {
            return *text == '\0';
        }
        if (*pattern == '*') {
            while (*pattern == '*') {
                ++pattern;
            }
            if (*pattern == '\0') {
                return true;
            }
            for (const char* at = text; *at != '\0'; ++at) {
                if (WildcardMatch(at, pattern)) {
                    return true;
                }
            }
            return false;
        }
        // '?' takes any one character, but never the end of the text.
        if (*text == '\0' || (*pattern != '?' && *pattern != *text)) {
            return false;
        }
        ++text;
        ++pattern;
    }
}

/// Whether the comma-separated pattern list `patterns` names `name`: some pattern matches and
/// no negated one ("!pattern") does. Names and patterns compare without case.
bool PatternListMatches(const std::string& name, const std::string& patterns) {
    // For example, "*.lan,!printer.lan" names "nas.lan" but not "printer.lan": a negated match
    // returns false at once, whatever matched before it.
    const std::string lowerName = Lower(name);
    bool matched = false;
    std::size_t start = 0;
    // With "<=", the empty piece after a trailing comma is still visited (and skipped). The loop
    // ends once start passes the size, and an empty list gives false.
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(',', start);
        if (end == std::string::npos) {
            end = patterns.size();
        }
        std::string pattern = Lower(patterns.substr(start, end - start));
        start = end + 1;
        const bool negated = !pattern.empty() && pattern[0] == '!';
        if (negated) {
            pattern.erase(0, 1);
        }
        // An empty piece or a lone "!" names nothing and is passed over.
        if (pattern.empty()) {
            continue;
        }
        if (WildcardMatch(lowerName.c_str(), pattern.c_str())) {
            if (negated) {
                return false;
            }
            matched = true;
        }
    }
    return matched;
}

// The key is the decoded salt; the result is the 20-byte SHA-1 digest.
std::string HmacSha1(const std::string& key, const std::string& message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

/// Whether the host field of one line names `name`: a hashed name, or a pattern list.
bool HostFieldMatches(const std::string& field, const std::string& name) {
    // A hashed field is "|1|<base64 salt>|<base64 hash>". The hash must decode to 20 bytes; it is
    // compared in constant time with the HMAC of the lower-cased name keyed by the salt.
    if (field.rfind("|1|", 0) == 0) {
        const std::size_t bar = field.find('|', 3);
        if (bar == std::string::npos) {
            return false;
        }
        const std::optional<std::string> salt = DecodeBase64(field.substr(3, bar - 3));
        const std::optional<std::string> hash = DecodeBase64(field.substr(bar + 1));
        if (!salt || !hash || hash->size() != 20) {
            return false;
        }
        const std::string expected = HmacSha1(*salt, Lower(name));
        return CRYPTO_memcmp(expected.data(), hash->data(), hash->size()) == 0;
    }
    // field is never empty here, because Fields yields only non-empty fields.
    if (field[0] == '|') {
        return false;  // another hash scheme: not one this program reads
    }
    return PatternListMatches(name, field);
}

/// One key line of the file: its marker, host field, key type, base64 key and decoded key.
struct KeyLine {
    // The line's place in SplitTextLines' output, counted from 1.
    int number = 0;
    bool revoked = false;
    std::string hosts;
    std::string keyType;
    // base64 is kept as written for KnownHostKeys; blob holds the decoded bytes, which are
    // compared with the server's key.
    std::string base64;
    std::string blob;
};

/// The fields of `text` split at blanks and tabs, up to `count` of them.
std::vector<std::string> Fields(const std::string& text, std::size_t count) {
    // Taking four fields leaves hosts, type and key even after a leading marker is erased.
    // Anything after the fourth field is never read.
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (fields.size() < count) {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string::npos) {
            break;
        }
        const std::size_t end = text.find_first_of(" \t", at);
        // When no blank follows, npos takes the field to the end of the text.
        fields.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        at = end;
    }
    return fields;
}

/// The key lines of a known_hosts text that name `name`; marker lines other than "@revoked"
/// and lines that are not a valid key entry are skipped.
std::vector<KeyLine> LinesForHost(const std::string& text, const std::string& name) {
    std::vector<KeyLine> lines;
    int number = 0;
    for (const std::string& line : SplitTextLines(text)) {
        ++number;
        std::vector<std::string> fields = Fields(line, 4);
        // fields[0] is never empty, so reading its first character is valid.
        if (fields.empty() || fields[0][0] == '#') {
            continue;
        }
        KeyLine key;
        key.number = number;
        if (fields[0][0] == '@') {
            if (fields[0] != "@revoked") {
                continue;  // "@cert-authority" and unknown markers: not a host key
            }
            key.revoked = true;
            fields.erase(fields.begin());
        }
        // The type field is checked only for its form, not against the type named inside the key
        // blob.
        if (fields.size() < 3 || !IsSshKeyTypeName(fields[1])) {
            continue;
        }
        const std::optional<std::string> blob = DecodeBase64(fields[2]);
        // A line whose key is not valid base64 is dropped even when its host matches, so it counts
        // neither as known nor as changed.
        if (!blob || !HostFieldMatches(fields[0], name)) {
            continue;
        }
        key.hosts = fields[0];
        key.keyType = fields[1];
        key.base64 = fields[2];
        key.blob = *blob;
        lines.push_back(std::move(key));
    }
    return lines;
}

/// The key type named inside an SSH public key blob; empty when it holds none.
std::string BlobKeyType(const std::string& blob) {
    // An SSH key blob starts with a 4-byte big-endian length followed by the type name: 00 00 00
    // 0b and then "ssh-ed25519", whose length is 11.
    if (blob.size() < 4) {
        return "";
    }
    const auto byte = [&blob](std::size_t i) {
        return static_cast<std::size_t>(static_cast<unsigned char>(blob[i]));
    };
    const std::size_t length = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    // blob.size() - 4 cannot wrap, because blobs shorter than 4 bytes returned above. Lengths over
    // 64 are taken as no type name.
    if (length == 0 || length > 64 || length > blob.size() - 4) {
        return "";
    }
    return blob.substr(4, length);
}

}  // namespace

KnownHostsFinding CheckKnownHostKey(const std::string& path, const std::string& name,
                                    const std::string& blob) {
    KnownHostsFinding finding;
    std::string problem;
    const std::optional<std::string> text = ReadKnownHosts(path, problem);
    if (!text) {
        if (!problem.empty()) {
            finding.verdict = KnownHostsFinding::Verdict::kUnreadable;
            finding.problem = problem;
        }
        return finding;
    }
    const std::vector<KeyLine> lines = LinesForHost(*text, name);
    // Revoked lines are searched first over all lines, so a revoked key wins even if an earlier
    // plain line holds the same key.
    for (const KeyLine& line : lines) {
        if (line.revoked && line.blob == blob) {
            finding.verdict = KnownHostsFinding::Verdict::kRevoked;
            finding.line = line.number;
            finding.lineKeyType = line.keyType;
            return finding;
        }
    }
    const KeyLine* offending = nullptr;
    const std::string shownType = BlobKeyType(blob);
    for (const KeyLine& line : lines) {
        if (line.revoked) {
            continue;
        }
        if (line.blob == blob) {
            finding.verdict = KnownHostsFinding::Verdict::kKnown;
            finding.line = line.number;
            finding.lineKeyType = line.keyType;
            return finding;
        }
        if (offending == nullptr ||
            (BlobKeyType(offending->blob) != shownType && BlobKeyType(line.blob) == shownType)) {
            offending = &line;
        }
    }
    // When the host has only revoked lines holding other keys, no line is offending and the
    // verdict stays kUnknown.
    if (offending != nullptr) {
        finding.verdict = KnownHostsFinding::Verdict::kChanged;
        finding.line = offending->number;
        finding.lineKeyType = offending->keyType;
    }
    return finding;
}

// A missing file and an unreadable one both give an empty list here; the problem text is
// discarded.
std::vector<KnownHostKey> KnownHostKeys(const std::string& path, const std::string& name) {
    std::string problem;
    const std::optional<std::string> text = ReadKnownHosts(path, problem);
    std::vector<KnownHostKey> keys;
    if (!text) {
        return keys;
    }
    for (const KeyLine& line : LinesForHost(*text, name)) {
        if (!line.revoked) {
            keys.push_back({line.number, line.keyType, line.base64});
        }
    }
    return keys;
}

// "ssh-ed25519" and "ecdsa-sha2-nistp256" pass; "SSH-RSA" fails on its capitals.
bool IsSshKeyTypeName(const std::string& keyType) {
    if (keyType.empty()) {
        return false;
    }
    for (const char c : keyType) {
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '@' || c == '.' || c == '-';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// The name is lower-cased as HostFieldMatches does, so the stored form matches the host in any
// case.
std::string HashedKnownHostsName(const std::string& name, const std::string& salt) {
    const std::string hash = HmacSha1(salt, Lower(name));
    return "|1|" + Base64(salt.data(), salt.size()) + "|" + Base64(hash.data(), hash.size());
}

// Missing and unreadable files both count as not hashed.
bool KnownHostsFileIsHashed(const std::string& path) {
    std::string problem;
    const std::optional<std::string> text = ReadKnownHosts(path, problem);
    if (!text) {
        return false;
    }
    std::size_t start = 0;
    while (start < text->size()) {
        const std::size_t first = text->find_first_not_of(" \t", start);
        // Looks only at the start of each line, after its blanks and tabs. compare takes at most 3
        // characters, so a short last line is safe, and a blank line stops at its own '\n'.
        if (first != std::string::npos && text->compare(first, 3, "|1|") == 0) {
            return true;
        }
        const std::size_t end = text->find('\n', start);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}
