#pragma once

// Helpers shared by the regex tests of every folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "regex/regex.h"

namespace regex_test {

/// Runs one replacement through the long form of Replace and returns the new text. Checks that
/// the output exists, that the reported length agrees with the text and that a NUL follows it;
/// `outLength`, when given, receives the reported length.
inline std::string ReplaceText(const CRegex& regex, const std::string& text,
                               const std::string& replacement, int start, int count,
                               CMatchResult* result = nullptr, CMatchContext* context = nullptr,
                               int* outLength = nullptr) {
    int length = -12345;
    char* out =
        regex.Replace(text.data(), static_cast<int>(text.size()), replacement.data(),
                      static_cast<int>(replacement.size()), &length, start, count, result, context);
    if (outLength != nullptr) {
        *outLength = length;
    }
    if (out == nullptr) {
        ADD_FAILURE() << "Replace returned null for a compiled regex";
        return std::string();
    }
    EXPECT_GE(length, 0);
    std::string produced(out, length >= 0 ? static_cast<size_t>(length) : 0);
    EXPECT_EQ(out[length >= 0 ? length : 0], '\0') << "the new text ends with a NUL";
    std::free(out);
    return produced;
}

/// The first match of a compiled regex on `text` from `start` (-1: the natural start), through
/// a context of its own.
inline CMatchResult FirstResult(const CRegex& regex, const std::string& text, int start = -1) {
    CMatchContext* context =
        regex.Prepare(text.data(), static_cast<int>(text.size()), start, nullptr);
    CMatchResult result = regex.Search(context);
    CRegex::DeleteContext(context);
    return result;
}

/// Hands every match that successive searches on one context find in `text`, from `start`,
/// to `visit`, then checks that the exhausted context stays exhausted. Stops after 101
/// matches: a search that never ends would be a failure of its own.
inline void VisitSearches(const CRegex& regex, const char* text, int start,
                          const std::function<void(const CMatchResult&)>& visit) {
    CMatchContext* context =
        regex.Prepare(text, static_cast<int>(std::strlen(text)), start, nullptr);
    int found = 0;
    for (CMatchResult result = regex.Search(context); result.IsMatched() != 0;
         result = regex.Search(context)) {
        visit(result);
        if (++found > 100) {
            break;
        }
    }
    EXPECT_EQ(regex.Search(context).IsMatched(), 0) << "an exhausted context stays exhausted";
    CRegex::DeleteContext(context);
}

}  // namespace regex_test
