#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// An INI (private-profile) file held as its lines and edited under the profile rules: section
/// and key names ignore case, a new key is appended to its section, an existing one is replaced
/// where it stands. Values are kept exactly as written. Saved with CR LF line ends.
class CProfileDocument {
public:
    /// Reads `path`; a file that does not exist gives an empty document. Raises CFileException
    /// when the file exists but cannot be read.
    static CProfileDocument Load(const std::string& path);

    /// The value of `key` in `section`, or nothing when either is missing.
    std::optional<std::string> GetValue(const std::string& section, const std::string& key) const;
    /// Sets `key` in `section`, adding the section at the end when it is missing. Raises
    /// std::invalid_argument when a name or the value holds a line break.
    void SetValue(const std::string& section, const std::string& key, const std::string& value);
    /// Removes the line of `key` in `section`; nothing happens when either is missing.
    void RemoveValue(const std::string& section, const std::string& key);

    /// The file's content: every line followed by CR LF.
    std::string ToText() const;
    /// Writes the content to `path` through a temporary file and a rename (see
    /// ReplaceFileContent). Raises CFileException when `path` exists but may not be written.
    void Save(const std::string& path) const;

private:
    /// The index of the header line of `section`, if any.
    std::optional<std::size_t> FindSection(const std::string& section) const;
    /// One past the last line of the section whose header is at `header`.
    std::size_t SectionEnd(std::size_t header) const;
    /// The index of the line of `key` in the section whose header is at `header`, if any.
    std::optional<std::size_t> FindEntry(std::size_t header, const std::string& key) const;

    std::vector<std::string> lines_;
};

/// Reads `key` of `section` from the INI file at `path` into a buffer of `bufferSize` characters:
/// at most bufferSize - 1 characters of the value arrive. Gives `defaultValue` (cut the same way)
/// when the file, the section or the key is missing or unreadable.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, std::size_t bufferSize,
                                    const std::string& path);

/// Writes `key` = `value` into `section` of the INI file at `path`, creating the file when it is
/// missing. Raises CFileException or std::invalid_argument when it cannot be written.
void WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path);
