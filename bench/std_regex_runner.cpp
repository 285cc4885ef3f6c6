// std::regex's side of a benchmark case.

#include "bench/std_regex_runner.h"

#include <iterator>

#include "regex/regex.h"

CStdRegexRunner::CStdRegexRunner(const BenchCase& benchCase) : benchCase(benchCase) {
    // Without an ECMAScript pattern the optional stays empty, so Available() is false and Search
    // and ReplaceAll return nothing.
    if (benchCase.stdPattern == nullptr) {
        return;
    }
    auto options = std::regex::ECMAScript;
    // Only CASELESS and LINE_ANCHORS are mapped, onto icase and multiline; other flags of the case
    // do not reach std::regex.
    if ((benchCase.flags & CASELESS) != 0) {
        options |= std::regex::icase;
    }
    if ((benchCase.flags & LINE_ANCHORS) != 0) {
        options |= std::regex::multiline;
    }
    try {
        regex.emplace(benchCase.stdPattern, options);
    } catch (const std::regex_error& failure) {
        // A refused pattern leaves its message in error, which keeps Available() false for this
        // runner.
        error = failure.what();
    }
}

void CStdRegexRunner::Search(std::string_view text, MatchSpans& matches) {
    matches.clear();
    if (!Available()) {
        return;
    }
    // A failure partway keeps the matches found before it, and the recorded error makes
    // Available() false from then on.
    try {
        for (std::cregex_iterator it(text.data(), text.data() + text.size(), *regex), end;
             it != end; ++it) {
            const int start = static_cast<int>(it->position(0));
            matches.push_back({start, start + static_cast<int>(it->length(0))});
        }
    } catch (const std::regex_error& failure) {
        error = failure.what();  // for example a stack or complexity limit on a long match
    }
}

std::string CStdRegexRunner::ReplaceAll(std::string_view text) {
    std::string replaced;
    if (!Available()) {
        return replaced;
    }
    try {
        std::regex_replace(std::back_inserter(replaced), text.begin(), text.end(), *regex,
                           benchCase.stdReplacement);
    } catch (const std::regex_error& failure) {
        error = failure.what();
    }
    return replaced;
}
