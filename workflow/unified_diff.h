#pragma once

#include <string>

/// The unified diff (three lines of context) that turns `before` into `after`, as `diff -u`
/// writes it and `patch` applies it: "--- " `beforeLabel`, "+++ " `afterLabel`, then the hunks;
/// a last line without a line feed is marked "\ No newline at end of file". Empty when the two
/// are equal. Texts are bytes, never decoded.
std::string UnifiedDiff(const std::string& before, const std::string& after,
                        const std::string& beforeLabel, const std::string& afterLabel);
