/*
 * Compiles a pattern, runs successive searches on one match context and turns the results into the
 * strings that the match tables compare against. VisitMatches drives the search loop, and
 * FirstMatch and AllMatches either stop it after one match or collect every span.
 */
#include "match_helpers.h"

#include "regex/regex.h"

namespace match_helpers {

namespace {

// A negative start marks a group that took no part, so its end is not read. Span(1, 3) gives
// "1-3".
std::string Span(int start, int end) {
    if (start < 0) {
        return "-";
    }
    return std::to_string(start) + "-" + std::to_string(end);
}

std::string Describe(const CMatchResult& result) {
    if (result.IsMatched() == 0) {
        return "none";
    }
    std::string text = Span(result.MatchStart(), result.MatchEnd());
    for (int group = 1; group <= result.MaxGroupNumber(); ++group) {
        text += " " + std::to_string(group) + ":" +
                Span(result.GroupStart(group), result.GroupEnd(group));
    }
    return text;
}

}  // namespace

void VisitMatches(const std::string& pattern, int flags, const std::string& text,
                  const std::function<bool(const CMatchResult&)>& visit) {
    CRegex regex;
    regex.Compile(pattern.data(), static_cast<int>(pattern.size()), flags);
    CMatchContext context;
    regex.Prepare(text.data(), static_cast<int>(text.size()), -1, &context);
    for (;;) {
        CMatchResult result = regex.Search(&context);
        // The loop has no other exit: it ends only when a search finds nothing or the visitor
        // returns false.
        if (result.IsMatched() == 0 || !visit(result)) {
            return;
        }
    }
}

std::string FirstMatch(const std::string& pattern, int flags, const std::string& text) {
    // Starts as "none" so that a text without a match keeps that text. The visitor returns false,
    // so only the first result is described.
    std::string first = "none";
    VisitMatches(pattern, flags, text, [&](const CMatchResult& result) {
        first = Describe(result);
        return false;
    });
    return first;
}

std::string AllMatches(const std::string& pattern, int flags, const std::string& text) {
    std::string spans;
    VisitMatches(pattern, flags, text, [&](const CMatchResult& result) {
        spans += (spans.empty() ? "" : ",") + Span(result.MatchStart(), result.MatchEnd());
        return true;
    });
    // No span was added, so there was no match.
    return spans.empty() ? "none" : spans;
}

}  // namespace match_helpers
