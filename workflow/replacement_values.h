#pragma once

#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

/// What the values of a replacement are taken from in one run.
struct ValueSources {
    /// When the run started, by the program's clock: %{date:...} and %{utc:...}.
    std::time_t runStart = 0;
    /// The source file's modification time: %{mtime:...}; none when it is unknown.
    std::optional<std::time_t> sourceModified;
    /// The job's name: %{job}; empty for settings that are no job.
    std::string job;
    /// The folder a relative %{file:PATH} is read from: the source file's folder.
    std::string fileFolder;
};

/// The most bytes a %{file:PATH} snippet may hold: a page is no place for a larger one, and a
/// path naming a huge file by mistake must not fill memory.
inline constexpr std::size_t kMaxSnippetBytes = 1024 * 1024;

/// A value of a replacement that cannot be given: an unknown name, an unset variable, a file
/// that cannot be read. what() is the one-line reason.
class ReplacementValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Whether `replacement` holds a value (`%{`) at all; a replacement without one is used as it is.
bool HoldsReplacementValues(const std::string& replacement);

/// `replacement` with its values put in: %{date:FORMAT} (local time of the run's start, strftime
/// FORMAT), %{utc:FORMAT}, %{mtime:FORMAT} (the source's modification time, local), %{job},
/// %{env:NAME} and %{file:PATH} (the whole file, at most kMaxSnippetBytes). %%{ stands for %{
/// and any other % for itself. A value goes in as text: its `$` become `$$`, so the engine's
/// placeholders never reach into it. Raises ReplacementValueError with the reason when a value
/// cannot be given.
std::string ExpandReplacementValues(const std::string& replacement, const ValueSources& sources);
