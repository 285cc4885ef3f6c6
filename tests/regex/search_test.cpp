// Searching compiled patterns match by match, forward and backward, with every flag.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/regex.h"
#include "tests/regex/regex_test_support.h"

namespace {

/// Start and end of groups 0 to G of one match, in that order.
using Groups = std::vector<int>;

// One parameterised search: the pattern is compiled with `flags`, then `text` is searched from
// `start` until no match is left. The cases with start -1 expect forward searches to begin at
// offset 0 and backward searches at the end of the text.
struct SearchCase {
    const char* pattern;
    int flags;
    const char* text;
    int start;
    // One Groups entry per match, in the order the searches report them; empty when nothing
    // matches.
    std::vector<Groups> expected;
};

// gtest prints a failing parameter through this, so the failure names the pattern, flags, text and
// start instead of raw struct bytes.
std::ostream& operator<<(std::ostream& out, const SearchCase& c) {
    return out << "pattern \"" << c.pattern << "\" flags " << c.flags << " text \"" << c.text
               << "\" start " << c.start;
}

/// Every match that successive searches find, with all its groups.
std::vector<Groups> AllMatches(const CRegex& regex, const char* text, int start) {
    std::vector<Groups> matches;
    regex_test::VisitSearches(regex, text, start, [&](const CMatchResult& result) {
        // Each result must cover groups 0 through GroupCount, no more and no fewer.
        EXPECT_EQ(result.MaxGroupNumber(), regex.GroupCount());
        // For "(a)(b)", GroupCount is 2, so Count must be 8, two more than the six start and end
        // entries of groups 0 to 2.
        EXPECT_EQ(result.Count(), 2 * regex.GroupCount() + 4);
        Groups groups;
        // Flattens the groups into start and end pairs. A group that took no part gives -1, -1, as
        // "(a)?b" on "b" expects {0, 1, -1, -1}.
        for (int n = 0; n <= result.MaxGroupNumber(); ++n) {
            groups.push_back(result.GroupStart(n));
            groups.push_back(result.GroupEnd(n));
        }
        matches.push_back(groups);
    });
    return matches;
}

}  // namespace

class Search : public ::testing::TestWithParam<SearchCase> {};

// Compares the whole list at once, so a missing, extra or reordered match fails the case.
TEST_P(Search, FindsEveryMatchInOrder) {
    const SearchCase& c = GetParam();
    CRegex regex(c.pattern, c.flags);
    EXPECT_EQ(AllMatches(regex, c.text, c.start), c.expected);
}

// "a*" on "baa" gives an empty match at 0, then 1-3, then an empty match at 3 after the non-empty
// one ends there. On "aa", start 2 still finds the empty match at the end, while starts 3 and 5
// find nothing.
INSTANTIATE_TEST_SUITE_P(Forward, Search,
                         ::testing::Values(SearchCase{"", 0, "ab", -1, {{0, 0}, {1, 1}, {2, 2}}},
                                           SearchCase{"a*", 0, "baa", -1, {{0, 0}, {1, 3}, {3, 3}}},
                                           SearchCase{"x*", 0, "", -1, {{0, 0}}},
                                           SearchCase{"b", 0, "abcb", -1, {{1, 2}, {3, 4}}},
                                           SearchCase{"a", 0, "aaa", 1, {{1, 2}, {2, 3}}},
                                           SearchCase{"a*", 0, "aa", 2, {{2, 2}}},
                                           SearchCase{"a*", 0, "aa", 3, {}},
                                           SearchCase{"a", 0, "aa", 5, {}},
                                           SearchCase{"z", 0, "abc", -1, {}}));

// Matches come from the end of the text towards its start: "a*" on "aab" gives 3-3, then 0-2, then
// 0-0. Unlike the forward case, start 5 on "aa" still finds both matches.
INSTANTIATE_TEST_SUITE_P(
    Backward, Search,
    ::testing::Values(SearchCase{"b", BACKWARD, "abc", -1, {{1, 2}}},
                      SearchCase{"", BACKWARD, "ab", -1, {{2, 2}, {1, 1}, {0, 0}}},
                      SearchCase{"a*", BACKWARD, "aab", -1, {{3, 3}, {0, 2}, {0, 0}}},
                      SearchCase{
                          "(a)(b)", BACKWARD, "abab", -1, {{2, 4, 2, 3, 3, 4}, {0, 2, 0, 1, 1, 2}}},
                      SearchCase{"(ab)", BACKWARD, "ab", -1, {{0, 2, 0, 2}}},
                      SearchCase{"a", BACKWARD, "aaa", 2, {{1, 2}, {0, 1}}},
                      SearchCase{"a", BACKWARD, "aa", 5, {{1, 2}, {0, 1}}},
                      SearchCase{"^", BACKWARD, "ab", -1, {{0, 0}}}));

// "(a)+" on "aaa" keeps group 1 at the last repetition, 2-3. In "(?>(a))c|ab" the failed first
// branch leaves group 1 at -1.
INSTANTIATE_TEST_SUITE_P(
    Groups, Search,
    ::testing::Values(SearchCase{"(a)|(b)|(c)", 0, "b", -1, {{0, 1, -1, -1, 0, 1, -1, -1}}},
                      SearchCase{"(a)?b", 0, "b", -1, {{0, 1, -1, -1}}},
                      SearchCase{"(a)+", 0, "aaa", -1, {{0, 3, 2, 3}}},
                      SearchCase{"((a)b)", 0, "xab", -1, {{1, 3, 1, 3, 1, 2}}},
                      SearchCase{"(?>(a))c|ab", 0, "ab", -1, {{0, 2, -1, -1}}}));

// An empty match is reported once, also when it is found after failed attempts.
INSTANTIATE_TEST_SUITE_P(
    EmptyMatches, Search,
    ::testing::Values(SearchCase{"$", 0, "ab", -1, {{2, 2}}},
                      SearchCase{"$", BACKWARD, "ab", -1, {{2, 2}}},
                      SearchCase{"(?=b)", 0, "aab", -1, {{2, 2}}},
                      SearchCase{"\\b", 0, "ab cd", -1, {{0, 0}, {2, 2}, {3, 3}, {5, 5}}}));

// With SEARCH_ANCHOR or an inline "(?g)", "\Ga" on "aba" stops after 0-1. Without either, it also
// finds 2-3. LINE_ANCHORS lets ^ match after "\n", and DOT_ALL lets "." match it.
INSTANTIATE_TEST_SUITE_P(
    Flags, Search,
    ::testing::Values(SearchCase{"\\Ga", SEARCH_ANCHOR, "aab", -1, {{0, 1}, {1, 2}}},
                      SearchCase{"\\Ga", SEARCH_ANCHOR, "aba", -1, {{0, 1}}},
                      SearchCase{"\\Ga", SEARCH_ANCHOR, "baa", 1, {{1, 2}, {2, 3}}},
                      SearchCase{"(?g)\\Ga", 0, "aba", -1, {{0, 1}}},
                      SearchCase{"\\Ga", 0, "aba", -1, {{0, 1}, {2, 3}}},
                      SearchCase{"A", CASELESS, "aA", -1, {{0, 1}, {1, 2}}},
                      SearchCase{"^b", LINE_ANCHORS, "a\nb", -1, {{2, 3}}},
                      SearchCase{"^b", 0, "a\nb", -1, {}},
                      SearchCase{"a.b", DOT_ALL, "a\nb", -1, {{0, 3}}},
                      SearchCase{"a.b", 0, "a\nb", -1, {}},
                      SearchCase{"a b # comment", FREE_SPACING, "ab", -1, {{0, 2}}}));

// Prepare binds the context to a regex and text, so it must come before Search. Each later Search
// continues from the previous match: the backward "a" finds 2, then 0, then nothing.
TEST(SearchContext, OneContextServesSeveralRegexesInTurn) {
    CRegex forward("b", 0);
    CRegex backward("a", BACKWARD);
    CMatchContext context;
    forward.Prepare("abab", 4, -1, &context);
    EXPECT_EQ(forward.Search(&context).MatchStart(), 1);
    backward.Prepare("abab", 4, -1, &context);
    EXPECT_EQ(backward.Search(&context).MatchStart(), 2);
    EXPECT_EQ(backward.Search(&context).MatchStart(), 0);
    EXPECT_EQ(backward.Search(&context).IsMatched(), 0);
    // Prepared again, the context starts over with the new text.
    forward.Prepare("bb", 2, -1, &context);
    EXPECT_EQ(forward.Search(&context).MatchStart(), 0);
}

// A regex built from nullptr gives nullptr from Prepare, and Search on a context never prepared
// reports no match.
TEST(SearchContext, EmptyRegexReportsNoMatch) {
    CRegex empty(nullptr, 0);
    EXPECT_EQ(empty.Prepare("ab", 2, -1, nullptr), nullptr);
    CMatchContext context;
    EXPECT_EQ(empty.Search(&context).IsMatched(), 0);
}

// Compile replaces both pattern and flags: group 1 of "(a)" is gone, and the backward "b" first
// matches at 2 in "abb".
TEST(SearchContext, RecompiledRegexSearchesWithTheNewPattern) {
    CRegex regex("(a)", 0);
    regex.Compile("b", 1, BACKWARD);
    CMatchContext context;
    regex.Prepare("abb", 3, -1, &context);
    CMatchResult result = regex.Search(&context);
    EXPECT_EQ(result.MaxGroupNumber(), 0);
    EXPECT_EQ(result.MatchStart(), 2);
}

// SearchInto fills a caller-owned result and returns whether it found a match. The same result is
// reused across four texts so that stale group spans would show up.
TEST(SearchContext, SearchIntoReusesOneResultAcrossTexts) {
    const CRegex regex("(a)|(b)", 0);
    CMatchContext context;
    CMatchResult result;
    const int* storage = nullptr;
    // Each text's matches as "start-end group1 group2", where a group that took no part must
    // not keep the span an earlier match gave it.
    const struct {
        std::string text;
        std::vector<std::string> matches;
    } kTexts[] = {
        {"xa", {"1-2 1-2 -1--1"}},
        {"b", {"0-1 -1--1 0-1"}},
        {"", {}},
        {"ab", {"0-1 0-1 -1--1", "1-2 -1--1 1-2"}},
    };
    // Each text is prepared anew in the same context; the empty text expects no matches.
    for (const auto& [text, expected] : kTexts) {
        regex.Prepare(text.data(), static_cast<int>(text.size()), -1, &context);
        std::vector<std::string> found;
        while (regex.SearchInto(&context, result)) {
            found.push_back(
                std::to_string(result.MatchStart()) + "-" + std::to_string(result.MatchEnd()) +
                " " + std::to_string(result.GroupStart(1)) + "-" +
                std::to_string(result.GroupEnd(1)) + " " + std::to_string(result.GroupStart(2)) +
                "-" + std::to_string(result.GroupEnd(2)));
            // Once a match is held, later ones go into the same storage.
            if (storage == nullptr) {
                storage = result.data;
            }
            // After the first match, every later match must reuse the same result storage.
            EXPECT_EQ(result.data, storage) << text;
        }
        EXPECT_EQ(found, expected) << text;
        // Once the loop ends, the result must report no match rather than keep the last one.
        EXPECT_EQ(result.IsMatched(), 0) << "the search that found nothing leaves no match";
    }
}
