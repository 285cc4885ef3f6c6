#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/file_replacement.h"
#include "regex/work_limits.h"

/// What the replacement made of a page.
struct ReplacementResult {
    /// The rewritten text; the unchanged text when nothing matched or the search was stopped.
    std::string text;
    /// The number of matches replaced.
    int replacements = 0;
    /// True when the pattern needed more work than the engine allows on this page: the text is
    /// then unchanged and must not be published as a rewrite.
    bool stopped = false;
};

/// Rewrites `text` with the regular expression `pattern` (compiled with `compileFlags`) and the
/// replacement text with `$` placeholders: the first match only when `mode` is exactly "Once",
/// every match otherwise. The whole text takes part, NUL bytes included. The text is taken over,
/// so that a page is held at most twice (the text and its rewrite), never copied: it comes back
/// as the result's text when nothing is rewritten.
ReplacementResult RunReplacement(std::string text, const std::string& pattern,
                                 const std::string& replacement, const std::string& mode,
                                 int compileFlags = 0);

/// What a replacement into a caller's string made of the page.
struct ReplacementCount {
    /// The number of matches replaced.
    int replacements = 0;
    /// True when the pattern needed more work than the engine allows on this page.
    bool stopped = false;
    /// True when the string holds the new text; false when it was stopped (or the pattern is
    /// empty): the string is then empty and the text as read stands.
    bool rewritten = false;
};

/// Rewrites `text` as RunReplacement does, the new text going into `output`, whose storage is
/// kept and reused: rules run one after another between two strings allocate nothing once both
/// have grown. `text` must not be `output`.
ReplacementCount RunReplacementInto(const std::string& text, std::string& output,
                                    const std::string& pattern, const std::string& replacement,
                                    const std::string& mode, int compileFlags = 0);

/// What a replacement written straight into a file made of the page.
struct FileReplacementResult {
    /// Bytes of the page written; of the page as read when the replacement was stopped.
    std::size_t bytes = 0;
    /// The number of matches replaced.
    int replacements = 0;
    /// True when the pattern needed more work than the engine allows: nothing was written.
    bool stopped = false;
    /// The file that now holds the page.
    FileIdentity written;
};

/// Rewrites `text` as RunReplacement does, the new page going straight into the file at
/// `targetPath`, which it replaces in one step (see CFileReplacement), so that the page is never
/// held twice. `onWriting` is called once every match is found, just before the file is
/// created. A stopped replacement writes nothing; a file that cannot be written raises
/// CFileException, and the previous file stays. `durability` as for CFileReplacement.
FileReplacementResult RunReplacementIntoFile(
    const std::string& text, const std::string& pattern, const std::string& replacement,
    const std::string& mode, const std::string& targetPath, const std::function<void()>& onWriting,
    int compileFlags = 0,
    CFileReplacement::Durability durability = CFileReplacement::Durability::Synced);

/// RunReplacement's text alone: a text without a match, or whose search was stopped, comes back
/// unchanged.
std::string RunReplacementStage(const std::string& text, const std::string& pattern,
                                const std::string& replacement, const std::string& mode);

/// The one-line reason of a stopped replacement, naming the pattern.
std::string StoppedPatternReason(const std::string& pattern);

/// Replaces the engine's default work limits for every later replacement (tests make runaway
/// patterns stop at once); none restores the defaults. Returns the previous setting.
std::optional<CWorkLimits> SetReplacementWorkLimits(std::optional<CWorkLimits> limits);
