#pragma once

#include <functional>
#include <string>

#include "regex/regex.h"

/// Test helpers that compile a pattern and describe what it matches.
///
/// A match is written as its span "start-end", followed by " n:start-end" for every group n
/// from 1 to the group count, or " n:-" when the group took no part. No match is "none".
namespace match_helpers {

/// Compiles `pattern` with `flags` and hands every match in `text` to `visit`, in search
/// order, from where the regex's direction begins; stops early when `visit` returns false.
void VisitMatches(const std::string& pattern, int flags, const std::string& text,
                  const std::function<bool(const CMatchResult&)>& visit);

/// The first match of `pattern` (compiled with `flags`) in `text`, searched from where the
/// regex's direction begins.
std::string FirstMatch(const std::string& pattern, int flags, const std::string& text);

/// The spans of every match, in search order, separated by commas; "none" when there is none.
std::string AllMatches(const std::string& pattern, int flags, const std::string& text);

}  // namespace match_helpers
