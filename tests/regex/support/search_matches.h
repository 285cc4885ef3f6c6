#pragma once

// The matches of successive searches written as text, for comparing one search with another.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/regex.h"
#include "regex/search_shortcuts.h"

namespace regex_test {

/// Compiles with the search shortcuts switched off for as long as it lives.
class ShortcutsOff {
public:
    ShortcutsOff() { SetSearchShortcutsEnabled(false); }
    ShortcutsOff(const ShortcutsOff&) = delete;
    ShortcutsOff& operator=(const ShortcutsOff&) = delete;
    ~ShortcutsOff() { SetSearchShortcutsEnabled(true); }
};

/// A match as "start-end " for the whole match, then the same for each group in turn.
inline std::string Spans(const CMatchResult& result) {
    std::string spans;
    for (int group = 0; group <= result.MaxGroupNumber(); ++group) {
        spans += std::to_string(result.GroupStart(group)) + "-" +
                 std::to_string(result.GroupEnd(group)) + " ";
    }
    return spans;
}

/// Adds `spans` to `found`; false, with the test failed, once there are more matches than
/// `text` has positions: searches that never end.
inline bool AddMatch(std::vector<std::string>& found, std::string spans, const std::string& text) {
    found.push_back(std::move(spans));
    if (found.size() > text.size() + 2) {
        ADD_FAILURE() << "more matches than positions";
        return false;
    }
    return true;
}

/// Every match that successive searches on one context find in `text` from `start` (-1: the
/// natural start), each as `Spans` writes it; "stopped" last when the searches stopped at the
/// work limit.
inline std::vector<std::string> AllMatches(const CRegex& regex, const std::string& text,
                                           int start = -1) {
    std::vector<std::string> found;
    CMatchContext* context =
        regex.Prepare(text.data(), static_cast<int>(text.size()), start, nullptr);
    for (CMatchResult result = regex.Search(context); result.IsMatched() != 0;
         result = regex.Search(context)) {
        if (!AddMatch(found, Spans(result), text)) {
            break;
        }
    }
    if (context->WorkLimitReached()) {
        found.emplace_back("stopped");
    }
    CRegex::DeleteContext(context);
    return found;
}

}  // namespace regex_test
