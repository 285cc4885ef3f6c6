// Deep and long patterns: nothing may overflow the stack while compiling or matching. Groups
// nest at most kMaxGroupNesting deep (a deeper `(` is the character itself); every other
// construct is read and matched in loops.

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "match_helpers.h"
#include "regex/compiler/pattern_compiler.h"
#include "regex/regex.h"

namespace {

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    out.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

/// Compiles `pattern` and searches `text` for every match; returns the number of matches.
int CountMatches(const std::string& pattern, int flags, const std::string& text) {
    int matches = 0;
    match_helpers::VisitMatches(pattern, flags, text, [&](const CMatchResult&) {
        ++matches;
        return true;
    });
    return matches;
}

/// Runs `work` on a thread whose stack holds `stackBytes`.
void RunWithStack(size_t stackBytes, const std::function<void()>& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

constexpr int kDeep = 100000;

/// An opening that nests, repeated `times` times, and what closes it. The counts lie far past
/// kMaxGroupNesting; the plain parentheses go to 100000.
struct DeepCase {
    const char* opening;
    const char* closing;
    int flags;
    int times;
};

const DeepCase kDeepCases[] = {{"(", ")", 0, kDeep},
                               {"(?:", ")", 0, kDeep},
                               {"(", ")", BACKWARD, kDeep},
                               {"(?=", ")", 0, 20000},
                               {"(?!", ")", 0, 20000},
                               {"(?<=", ")", 0, 20000},
                               {"(?<!", ")", 0, 20000},
                               {"(?>", ")", 0, 20000},
                               {"(?i(", "))", 0, 20000},
                               {"(?i:", ")", 0, 20000},
                               {"(?<n>", ")", 0, 20000},
                               {"(?'n'", ")", 0, 20000},
                               {"(?P<n>", ")", 0, 20000},
                               {"(?(1)", ")", 0, 20000},
                               {"(?(?=a)", ")", 0, 20000},
                               {"(?((?=a)", ")", 0, 20000},
                               {"(?(x)", "|y)", 0, 20000},
                               {"(a|", ")*", 0, 20000},
                               {"(?:x|", ")", BACKWARD, 20000},
                               {"(?#", ")", 0, kDeep},
                               {"(a(?1)?", ")", 0, 20000},
                               {"[", "]", 0, kDeep},
                               {"[[:", ":]]", 0, kDeep},
                               {"\\Q(", "\\E", 0, kDeep},
                               {"(?(?(?(", ")", 0, 20000},
                               {"(?R", ")", 0, 20000}};

TEST(NestingDepth, DeepOpeningsCompileAndMatch) {
    const std::string text = "aaaa(((xy)))aaaa";
    for (const DeepCase& c : kDeepCases) {
        SCOPED_TRACE(c.opening);
        const std::string unclosed = Repeat(c.opening, c.times) + "a";
        CountMatches(unclosed, c.flags, text);
        CountMatches(unclosed + Repeat(c.closing, c.times), c.flags, text);
    }
}

TEST(NestingDepth, GroupsNestUpToTheBound) {
    const std::string atBound = Repeat("(", kMaxGroupNesting) + "a" + Repeat(")", kMaxGroupNesting);
    CRegex nested(atBound.c_str(), 0);
    EXPECT_EQ(nested.GroupCount(), kMaxGroupNesting);
    CMatchContext context;
    nested.Prepare("xa", 2, -1, &context);
    CMatchResult result = nested.Search(&context);
    ASSERT_EQ(result.IsMatched(), 1);
    EXPECT_EQ(result.GroupStart(kMaxGroupNesting), 1);
    EXPECT_EQ(result.GroupEnd(kMaxGroupNesting), 2);

    // One level more: the innermost `(` is the character itself, and the `)` left over ends
    // the pattern.
    const std::string pastBound =
        Repeat("(", kMaxGroupNesting + 1) + "a" + Repeat(")", kMaxGroupNesting + 1) + "b";
    CRegex flattened(pastBound.c_str(), 0);
    EXPECT_EQ(flattened.GroupCount(), kMaxGroupNesting);
    EXPECT_EQ(match_helpers::AllMatches(pastBound, 0, "a (a (ab"), "2-4,5-7");
}

TEST(NestingDepth, LongFlatConstructsDoNotRecurse) {
    const std::string many = Repeat("a|", kDeep) + "b";
    EXPECT_EQ(CountMatches(many, 0, "xbx"), 1);
    EXPECT_EQ(CountMatches(Repeat("(a)", 20000), 0, Repeat("a", 20000)), 1);
    EXPECT_EQ(CountMatches(Repeat("a*", kDeep), 0, "a"), 2);
    // An odd count of stars: `a*` and then `\**` pairs, so the pattern ends in a quantifier.
    EXPECT_EQ(CountMatches("a" + Repeat("*", kDeep + 1), 0, "a*"), 2);
    EXPECT_EQ(CountMatches(Repeat("a{1}", kDeep), 0, Repeat("a", kDeep)), 1);
    EXPECT_EQ(CountMatches(std::string(1000000, 'a'), 0, std::string(1000000, 'a')), 1);
    EXPECT_EQ(CountMatches("[" + Repeat("[", kDeep) + "x]", 0, "[x"), 2);
    EXPECT_EQ(CountMatches(Repeat("(?i)", kDeep) + "a", 0, "A"), 1);
    EXPECT_EQ(CountMatches(Repeat("(?<n>a)", 20000), 0, Repeat("a", 20000)), 1);
    std::string distinctNames;
    for (int i = 0; i < 20000; ++i) {
        distinctNames += "(?<g" + std::to_string(i) + ">a)";
    }
    distinctNames += "\\k<g19999>(?R<g7>)";
    EXPECT_EQ(CountMatches(distinctNames, 0, Repeat("a", 20002)), 1);
}

TEST(NestingDepth, DeepRecursionCallsStop) {
    // Each pass calls the group again: the call depth bound ends the recursion, and the
    // attempt backtracks instead of overflowing the stack.
    CountMatches("(a(?1)?b)", 0, Repeat("a", 5000) + Repeat("b", 5000));
    CountMatches("(?:a|b)(?R)?", 0, Repeat("ab", 20000));
    // Every call goes through a group nested almost to the bound.
    const std::string nested =
        "(" + Repeat("(?:x|", kMaxGroupNesting - 1) + "a(?1)?b" + Repeat(")", kMaxGroupNesting);
    CountMatches(nested, 0, Repeat("a", 3000) + Repeat("b", 3000));
    // Calls that re-enter without consuming text.
    CountMatches("(a|(?1))", 0, "b");
    CountMatches("(?R)", 0, "ab");
}

TEST(NestingDepth, PatternsWithoutCallsFitSmallThreadStacks) {
    // The deepest graphs the compiler builds, compiled and matched on a 1 MiB stack, which is
    // several times what they need with AddressSanitizer.
    const char* openings[] = {"(",
                              "(?:x|(?:y|a*",
                              "(?:(?>(?=a*",
                              "(?(?=a)(?:x|a*",
                              "(?:(?:x|a)*?",
                              "(?<=a(?:x|a)+",
                              "(?:x|(?:a*(?:y"};
    RunWithStack(1024 * 1024, [&openings] {
        for (const char* opening : openings) {
            CountMatches(Repeat(opening, 1000) + "b", 0, "b");
        }
    });
}

}  // namespace
