#pragma once

#include <string>

/// Rewrites `text` with the regular expression `pattern` (compiled with no flags) and the
/// replacement text with `$` placeholders: the first match only when `mode` is exactly "Once",
/// every match otherwise. The whole text takes part, NUL bytes included, and the whole result
/// comes back. A text without a match comes back unchanged.
std::string RunReplacementStage(const std::string& text, const std::string& pattern,
                                const std::string& replacement, const std::string& mode);
