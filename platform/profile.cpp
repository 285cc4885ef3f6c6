/*
 * Keeps an INI file as a vector of lines without their line ends, and answers every lookup and
 * edit by scanning those lines. FindSection finds a header ignoring case, SectionEnd runs to the
 * next header, and FindEntry searches the lines between for a key. Load splits the text on LF and
 * drops a trailing CR. Save writes each line with CR LF through ReplaceFileContent, after first
 * checking that an existing file may be written. The two Private-profile functions wrap one Load
 * with either a read, or a SetValue and a Save.
 */
#include "platform/profile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/caseless_compare.h"
#include "platform/file.h"
#include "platform/file_replacement.h"

namespace {

// Only spaces and tabs are removed; for example " a\t" becomes "a".
std::string Trim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) {
        ++begin;
    }
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) {
        --end;
    }
    return text.substr(begin, end - begin);
}

/// The section name of a header line "[name]", or nothing for other lines.
std::optional<std::string> SectionName(const std::string& line) {
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() != '[') {
        return std::nullopt;
    }
    const std::size_t close = trimmed.find(']');
    // A header without "]" takes the rest of the line as its name ("[ net" gives "net"), and text
    // after "]" is ignored ("[a]x" gives "a").
    return Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

/// Splits a "key=value" line; false for lines without "=".
bool SplitEntry(const std::string& line, std::string& key, std::string& value) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return false;
    }
    key = Trim(line.substr(0, equals));
    // The split is at the first "=", so "a = b=c" gives key "a" and value "b=c"; leading spaces in
    // the value are kept.
    value = line.substr(equals + 1);
    return true;
}

void RequireSingleLine(const std::string& text, const char* what) {
    if (text.find_first_of("\r\n") != std::string::npos) {
        // A line break would become extra lines on the next Load, so the entry would not read back
        // as written.
        throw std::invalid_argument(std::string("the ") + what + " holds a line break");
    }
}

}  // namespace

CProfileDocument CProfileDocument::Load(const std::string& path) {
    CProfileDocument document;
    CFile file;
    if (!file.Open(path, CFile::modeRead)) {
        if (file.openError() == ENOENT) {
            // A missing file is an empty document, and a later Save creates the file.
            return document;
        }
        file.GetLength();  // raises the open failure
    }
    const std::string text = file.ReadWhole();
    std::size_t start = 0;
    // A final LF adds no empty line: "a\r\nb\n" gives the lines "a" and "b", because the loop ends
    // once start reaches the size.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // Dropping the CR lets files with LF line ends and with CR LF line ends read alike.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        document.lines_.push_back(std::move(line));
        start = end + 1;
    }
    return document;
}

std::optional<std::size_t> CProfileDocument::FindSection(const std::string& section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::optional<std::string> name = SectionName(lines_[i]);
        // The first matching header wins, so the keys of a later duplicate section are never
        // found.
        if (name && EqualsIgnoringCase(*name, section)) {
            return i;
        }
    }
    return std::nullopt;
}

std::size_t CProfileDocument::SectionEnd(std::size_t header) const {
    std::size_t end = header + 1;
    // Lines before the first header belong to no section and are never searched for keys.
    while (end < lines_.size() && !SectionName(lines_[end])) {
        ++end;
    }
    return end;
}

std::optional<std::size_t> CProfileDocument::FindEntry(std::size_t header,
                                                       const std::string& key) const {
    const std::size_t end = SectionEnd(header);
    // The first matching key wins; lines without "=" are skipped.
    for (std::size_t i = header + 1; i < end; ++i) {
        std::string lineKey;
        std::string value;
        if (SplitEntry(lines_[i], lineKey, value) && EqualsIgnoringCase(lineKey, key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> CProfileDocument::GetValue(const std::string& section,
                                                      const std::string& key) const {
    const std::optional<std::size_t> header = FindSection(section);
    if (!header) {
        return std::nullopt;
    }
    const std::optional<std::size_t> entry = FindEntry(*header, key);
    if (!entry) {
        return std::nullopt;
    }
    std::string lineKey;
    std::string value;
    // The result is not checked, because FindEntry only returns lines that hold "=".
    SplitEntry(lines_[*entry], lineKey, value);
    return value;
}

void CProfileDocument::SetValue(const std::string& section, const std::string& key,
                                const std::string& value) {
    RequireSingleLine(section, "section name");
    RequireSingleLine(key, "key name");
    RequireSingleLine(value, "value");
    const std::string entry = key + "=" + value;
    const std::optional<std::size_t> header = FindSection(section);
    if (!header) {
        // A missing section is appended at the end of the document, with no blank line before it.
        lines_.push_back("[" + section + "]");
        lines_.push_back(entry);
        return;
    }
    if (const std::optional<std::size_t> existing = FindEntry(*header, key)) {
        // The whole line is rewritten, so the key takes the caller's spelling of its case while
        // keeping its place.
        lines_[*existing] = entry;
        return;
    }
    // A new key goes after the section's last non-blank line, before any blank lines that
    // separate it from the next section.
    std::size_t insertAt = SectionEnd(*header);
    // For example, with the lines "[s]", "a=1", "", "[t]", SectionEnd gives 3 and the blank line
    // moves the insertion point to 2, so the blank still separates the sections. For a section
    // with no lines, the entry goes right after its header.
    while (insertAt > *header + 1 && Trim(lines_[insertAt - 1]).empty()) {
        --insertAt;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
}

void CProfileDocument::RemoveValue(const std::string& section, const std::string& key) {
    const std::optional<std::size_t> header = FindSection(section);
    if (!header) {
        return;
    }
    if (const std::optional<std::size_t> entry = FindEntry(*header, key)) {
        // Only the first matching line goes, so a later duplicate of the key becomes the one that
        // is read.
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*entry));
    }
}

std::string CProfileDocument::ToText() const {
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
        // The last line gets a CR LF too, so Load gives back the same lines.
        text += "\r\n";
    }
    return text;
}

void CProfileDocument::Save(const std::string& path) const {
    // The rename below needs only the directory's permission; a file that may not be written,
    // read-only for instance, is kept and the write fails as it would in place.
    if (::faccessat(AT_FDCWD, path.c_str(), F_OK, AT_EACCESS) == 0 &&
        ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        throw CFileException(path, "write", errno);
    }
    const std::string text = ToText();
    // The default durability applies, so the content is synced before it replaces the file.
    ReplaceFileContent(path, text.data(), text.size());
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, std::size_t bufferSize,
                                    const std::string& path) {
    std::string value = defaultValue;
    // The Load can raise CFileException for a file that exists but cannot be read.
    try {
        if (std::optional<std::string> stored =
                CProfileDocument::Load(path).GetValue(section, key)) {
            value = std::move(*stored);
        }
    } catch (const CFileException&) {
        // An unreadable file reads like a missing one: the default.
    }
    // The room for a terminator is left out: a value of "abcdef" with bufferSize 4 gives "abc",
    // and a bufferSize of 0 gives "".
    const std::size_t limit = bufferSize == 0 ? 0 : bufferSize - 1;
    if (value.size() > limit) {
        value.resize(limit);
    }
    return value;
}

void WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path) {
    // Load raises for an existing file it cannot read, so such a file is never overwritten with a
    // document that lacks its content.
    CProfileDocument document = CProfileDocument::Load(path);
    document.SetValue(section, key, value);
    document.Save(path);
}
