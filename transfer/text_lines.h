#pragma once

#include <string>
#include <vector>

/// The lines of `text`: split at each line feed, a carriage return before it dropped, the empty
/// piece after a final line feed left out. Line i of the result is line i + 1 of the file.
std::vector<std::string> SplitTextLines(const std::string& text);

/// How AppendTextLine opens its file.
enum class LinkPolicy {
    /// The file may be a symbolic link to the real one (dot files kept in another folder).
    Follow,
    /// A symbolic link is refused: the file decides whom to trust and may not be redirected.
    Refuse,
};

/// Appends `line` and a line feed to the regular file at `path`, creating it owner-only (0600)
/// when it is missing; a file whose last line lacks its line end gets one first. Never blocks
/// on a FIFO. Returns the reason it could not, or an empty text when the line was written.
std::string AppendTextLine(const std::string& path, const std::string& line, LinkPolicy links);
