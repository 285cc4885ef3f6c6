#pragma once

#include <optional>
#include <string>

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

/// Rewrites `text` with the regular expression `pattern` (compiled with no flags) and the
/// replacement text with `$` placeholders: the first match only when `mode` is exactly "Once",
/// every match otherwise. The whole text takes part, NUL bytes included.
ReplacementResult RunReplacement(const std::string& text, const std::string& pattern,
                                 const std::string& replacement, const std::string& mode);

/// RunReplacement's text alone: a text without a match, or whose search was stopped, comes back
/// unchanged.
std::string RunReplacementStage(const std::string& text, const std::string& pattern,
                                const std::string& replacement, const std::string& mode);

/// The one-line reason of a stopped replacement, naming the pattern.
std::string StoppedPatternReason(const std::string& pattern);

/// Replaces the engine's default work limits for every later replacement (tests make runaway
/// patterns stop at once); none restores the defaults. Returns the previous setting.
std::optional<CWorkLimits> SetReplacementWorkLimits(std::optional<CWorkLimits> limits);
