// The straight matcher keeps the last whole run each loop of single bytes read, so that an
// attempt starting inside it knows its end without reading it again (regex/direct_match.cpp).
// Whatever the loop's bounds, direction and mode, and however the context is reused, the
// matches are those of the plain search, which has no straight matcher and no shortcuts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/regex.h"
#include "regex/search_shortcuts.h"
#include "tests/regex/support/search_matches.h"

namespace {

/// Every match of the searches from the text's natural start on `context`, with its groups.
std::vector<std::string> Matches(const CRegex& regex, CMatchContext& context,
                                 const std::string& text) {
    std::vector<std::string> found;
    regex.Prepare(text.data(), static_cast<int>(text.size()), -1, &context);
    CMatchResult result;
    while (regex.SearchInto(&context, result)) {
        if (!regex_test::AddMatch(found, regex_test::Spans(result), text)) {
            break;
        }
    }
    EXPECT_FALSE(context.WorkLimitReached());
    return found;
}

/// `pattern` compiled as usual and with the shortcuts (the straight matcher among them) off.
struct BothWays {
    CRegex fast;
    CRegex plain;
    BothWays(const char* pattern, int flags) {
        fast.Compile(pattern, static_cast<int>(std::char_traits<char>::length(pattern)), flags);
        const regex_test::ShortcutsOff off;
        plain.Compile(pattern, static_cast<int>(std::char_traits<char>::length(pattern)), flags);
    }
};

struct RunCase {
    const char* name;
    const char* pattern;
    int flags;
};

std::ostream& operator<<(std::ostream& out, const RunCase& c) {
    return out << c.name;
}

/// Texts whose literals recur inside long runs of letters, runs that end at the text's ends,
/// runs longer and shorter than the loops' bounds, and capitals that end some runs.
std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    std::string recurring = "x";
    for (int i = 0; i < 40; ++i) {
        recurring += "efghijklmnopq";
    }
    texts.push_back(recurring);
    texts.push_back(recurring + "Z");
    texts.push_back("Z" + recurring + "Zefghijklmnopqab");
    texts.push_back("aefghijklmnopqrsT xefghijklmnopqT efghijklmnopqrstuvwxyz");
    texts.push_back("abab abababababX ab abABab abababababababababababababY");
    texts.push_back(std::string(300, 'a') + "B" + std::string(5, 'a'));
    // UTF-8 letters, line breaks and a NUL byte, which a loop over every byte value takes too.
    texts.push_back(std::string("\xc3\xa9t\xc3\xa9 aq\r\n\0Zq \xe4\xb8\xad", 17));
    texts.push_back("");
    return texts;
}

class DirectRunCases : public ::testing::TestWithParam<RunCase> {};

TEST_P(DirectRunCases, MatchAsThePlainSearchOnAFreshAndAKeptContext) {
    const RunCase& c = GetParam();
    BothWays regex(c.pattern, c.flags);
    const std::vector<std::string> texts = Texts();
    CMatchContext kept;
    // The kept context searches every text in turn, forward and then in reverse order, so that
    // each text follows one whose runs lay elsewhere.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < texts.size(); ++i) {
            const std::string& text = texts[pass == 0 ? i : texts.size() - 1 - i];
            SCOPED_TRACE("text " + text);
            CMatchContext plainContext;
            const std::vector<std::string> expected = Matches(regex.plain, plainContext, text);
            CMatchContext fresh;
            EXPECT_EQ(Matches(regex.fast, fresh, text), expected);
            EXPECT_EQ(Matches(regex.fast, kept, text), expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    DirectRuns, DirectRunCases,
    ::testing::Values(
        RunCase{"InnerLiteralThenLetters", ".efghijklmnopq[a-z]+[A-Z]", 0},
        RunCase{"InnerLiteralThenLettersBackward", ".efghijklmnopq[a-z]+[A-Z]", BACKWARD},
        RunCase{"GroupedLoop", "e(f[a-z]*)([A-Z]?)", 0},
        RunCase{"BoundedLoop", "[a-z]{2,5}[A-Z]", 0},
        RunCase{"BoundedLoopBackward", "[A-Z][a-z]{2,5}", BACKWARD},
        RunCase{"ExactCount", "b[a-z]{3}", 0}, RunCase{"GreedyGivingBack", "a[a-z]*q", 0},
        RunCase{"LazyLoop", "e[a-z]*?q", 0}, RunCase{"TwoLoops", "[a-z]+ [a-z]+", 0},
        RunCase{"LoopAtTheEnd", "q[a-z]*", 0}, RunCase{"LoopFromTheStart", "[a-b]+", 0},
        RunCase{"AlternativesSharingALoop", "(?:ef|ab)[a-z]+(?:[A-Z]|$)", 0},
        RunCase{"EveryByte", "(?s).*", 0}, RunCase{"EveryByteBackward", "(?s).*", BACKWARD},
        RunCase{"EveryByteBounded", "(?s).{2,7}", 0},
        RunCase{"EveryByteBoundedBackward", "(?s)q.{0,3}", BACKWARD},
        RunCase{"EveryByteGivingBack", "(?s)a.*q", 0}, RunCase{"EveryByteLazy", "(?s)e.*?q", 0},
        RunCase{"EveryByteAsClassBeforeCapital", "([\\s\\S]+)Z", 0}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

}  // namespace
