#pragma once

// Black-box helpers for the engine's conformance tables: every case goes through the public
// interface of CRegex only (Compile, Prepare, Search, Replace), so the tables pin what a caller
// sees, whatever the node graph looks like inside.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "regex/regex.h"
#include "tests/regex/regex_test_support.h"

namespace conformance {

using std::string_literals::operator""s;

/// A span of the text, start and end (exclusive); {-1, -1} for a group that took no part.
using Span = std::pair<int, int>;

inline constexpr Span kUnset{-1, -1};

/// One search case: compile `pattern` with `flags`, search `text` once from its natural start
/// and compare the spans of the whole match and the groups listed.
struct MatchCase {
    std::string pattern;
    int flags;
    std::string text;
    /// Empty: no match expected. Otherwise entry 0 is the whole match and entry n group n;
    /// groups beyond the list are not compared.
    std::vector<Span> spans;
};

/// One walk: every match that successive searches on one context report, from `start`.
struct WalkCase {
    std::string pattern;
    int flags;
    std::string text;
    int start;
    std::vector<Span> matches;
};

/// One replacement case through the long form of Replace.
struct ReplaceCase {
    std::string pattern;
    int flags;
    std::string replacement;
    std::string text;
    int start;
    int count;
    std::string expected;
};

/// Shows control characters and high bytes as escapes so that failures stay readable.
inline std::string Printable(const std::string& s) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 32 || c >= 127) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

inline std::string Describe(const std::string& pattern, int flags, const std::string& text) {
    return "pattern /" + Printable(pattern) + "/ flags 0x" + std::to_string(flags) + " text \"" +
           Printable(text) + "\"";
}

/// Every span of a result, from group 0 to its highest group; empty for no match.
inline std::vector<Span> SpansOf(const CMatchResult& result) {
    std::vector<Span> spans;
    if (!result.IsMatched()) {
        return spans;
    }
    for (int group = 0; group <= result.MaxGroupNumber(); ++group) {
        spans.emplace_back(result.GroupStart(group), result.GroupEnd(group));
    }
    return spans;
}

/// The first match of a compiled regex, shared with the other regex tests.
using regex_test::FirstResult;

inline CMatchResult FirstResult(const std::string& pattern, int flags, const std::string& text,
                                int start = -1) {
    CRegex regex;
    regex.Compile(pattern.data(), static_cast<int>(pattern.size()), flags);
    return FirstResult(regex, text, start);
}

/// The whole-match spans of successive searches on one context (at most `limit` of them, so
/// that an engine that repeats a match cannot hang the test).
inline std::vector<Span> Walk(const std::string& pattern, int flags, const std::string& text,
                              int start = -1, int limit = 64) {
    CRegex regex;
    regex.Compile(pattern.data(), static_cast<int>(pattern.size()), flags);
    CMatchContext* context =
        regex.Prepare(text.data(), static_cast<int>(text.size()), start, nullptr);
    std::vector<Span> matches;
    for (int i = 0; i < limit; ++i) {
        CMatchResult result = regex.Search(context);
        if (!result.IsMatched()) {
            break;
        }
        matches.emplace_back(result.MatchStart(), result.MatchEnd());
    }
    CRegex::DeleteContext(context);
    return matches;
}

/// The long form of Replace, shared with the other regex tests.
using regex_test::ReplaceText;

inline std::string ReplaceText(const std::string& pattern, int flags, const std::string& text,
                               const std::string& replacement, int start, int count,
                               CMatchResult* result = nullptr) {
    CRegex regex;
    regex.Compile(pattern.data(), static_cast<int>(pattern.size()), flags);
    return ReplaceText(regex, text, replacement, start, count, result);
}

inline std::string SpansText(const std::vector<Span>& spans) {
    if (spans.empty()) {
        return "no match";
    }
    std::string out;
    for (const Span& span : spans) {
        out += "[" + std::to_string(span.first) + "," + std::to_string(span.second) + ")";
    }
    return out;
}

/// Checks every case of a table of first matches.
inline void ExpectMatches(const std::vector<MatchCase>& cases) {
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(Describe(c.pattern, c.flags, c.text));
        std::vector<Span> actual = SpansOf(FirstResult(c.pattern, c.flags, c.text));
        if (c.spans.empty()) {
            EXPECT_TRUE(actual.empty()) << "expected no match, got " << SpansText(actual);
            continue;
        }
        if (actual.size() < c.spans.size()) {
            ADD_FAILURE() << "expected " << SpansText(c.spans) << ", got " << SpansText(actual);
            continue;
        }
        std::vector<Span> compared(actual.begin(),
                                   actual.begin() + static_cast<long>(c.spans.size()));
        EXPECT_EQ(SpansText(compared), SpansText(c.spans));
    }
}

/// Checks every case of a table of walks.
inline void ExpectWalks(const std::vector<WalkCase>& cases) {
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(Describe(c.pattern, c.flags, c.text) + " start " + std::to_string(c.start));
        EXPECT_EQ(SpansText(Walk(c.pattern, c.flags, c.text, c.start)), SpansText(c.matches));
    }
}

/// Checks every case of a table of replacements.
inline void ExpectReplacements(const std::vector<ReplaceCase>& cases) {
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(Describe(c.pattern, c.flags, c.text) + " replacement \"" +
                     Printable(c.replacement) + "\" start " + std::to_string(c.start) + " count " +
                     std::to_string(c.count));
        EXPECT_EQ(
            Printable(ReplaceText(c.pattern, c.flags, c.text, c.replacement, c.start, c.count)),
            Printable(c.expected));
    }
}

}  // namespace conformance
