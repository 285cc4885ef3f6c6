// The node contract checked on graphs as the compiler builds them: shared stock nodes, look-
// behinds inside forward patterns, calls into groups built for the other direction, and every
// compile flag, in both directions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/regex.h"
#include "tests/regex/nodes/graph_runner.h"

using namespace graph_test;

namespace {

/// Patterns that combine the node kinds in ways hand-built graphs do not: quantified groups
/// with back-references, captures inside look-arounds and atomic groups, conditions, named
/// groups and recursion, and calls whose target runs in the other direction.
const char* const kPatterns[] = {
    "(a|ab)*?(b)\\2?\\1",
    "((a)|b)+(?(2)a|\\b)",
    "(?>(a|ab)+)(?=(b))?\\w*",
    "(?<=(a)|^)(b|a)*+\\1?",
    "(?<!(b))a{1,2}?(?(?<=(a))b|)",
    "(?<n>a|b)(?i)\\k<n>+$",
    "(a(?1)?b)|(?R)?x",
    "(?<=(a|b))(?1)",
    "(?=(a))(?1)+\\1",
    "(a)(?:b|(?1)){2}\\Z",
    "^(?m)(\\r\\n|.)*?$",
    "(?g)\\G(a|b)[[:alpha:]]?",
    "[^\\r\\n](?s).?(?-s).\\B",
};

const char* const kTexts[] = {"", "a", "ab", "ba", "aabb", "abAB", "ab\r\nba", "xaxb"};

const int kFlagSets[] = {0,
                         CASELESS,
                         LINE_ANCHORS | DOT_ALL,
                         SEARCH_ANCHOR,
                         BACKWARD,
                         BACKWARD | CASELESS | LINE_ANCHORS,
                         BACKWARD | DOT_ALL | SEARCH_ANCHOR};

TEST(CompiledGraphContract, EveryWayStaysInTheTextAndExhaustionUndoesEverything) {
    for (const char* pattern : kPatterns) {
        for (int flags : kFlagSets) {
            CRegex regex(pattern, flags);
            const CNode* root = regex.Root();
            ASSERT_NE(root, nullptr);
            const int groups = regex.GroupCount();
            for (const std::string text : kTexts) {
                CMatchContext ctx;
                ctx.text = text.data();
                ctx.textLength = static_cast<int>(text.size());
                for (int start = 0; start <= ctx.textLength; ++start) {
                    SCOPED_TRACE(std::string(pattern) + " flags " + std::to_string(flags) +
                                 " on \"" + text + "\" at " + std::to_string(start));
                    ctx.searchStart = start;
                    BeginAttempt(ctx, start, groups);
                    const ContextState before = Snapshot(ctx, groups);
                    int ways = 0;
                    for (int more = root->Match(ctx); more; more = root->MatchNext(ctx)) {
                        ASSERT_LT(++ways, 5000);
                        ASSERT_GE(ctx.pos, 0);
                        ASSERT_LE(ctx.pos, ctx.textLength);
                        for (int group = 1; group <= groups; ++group) {
                            const Span span = GroupSpan(ctx, group);
                            EXPECT_LE(span.second, ctx.textLength);
                            EXPECT_LE(span.first, span.second);
                        }
                    }
                    EXPECT_EQ(Snapshot(ctx, groups), before);
                    EXPECT_EQ(ctx.callDepth, 0);
                }
            }
        }
    }
}

TEST(CompiledGraphContract, ReplacingEachMatchByItselfGivesTheTextBack) {
    // Every match, in either direction and from any start, is copied back exactly once: the
    // driver moves on after each match and Replace joins the gaps and matches in order.
    for (const char* pattern : kPatterns) {
        for (int flags : kFlagSets) {
            CRegex regex(pattern, flags);
            for (const std::string text : kTexts) {
                for (int start = -1; start <= static_cast<int>(text.size()) + 1; ++start) {
                    SCOPED_TRACE(std::string(pattern) + " flags " + std::to_string(flags) +
                                 " on \"" + text + "\" from " + std::to_string(start));
                    int outLength = -1;
                    char* output = regex.Replace(text.data(), static_cast<int>(text.size()), "$&",
                                                 2, &outLength, start, -1, nullptr, nullptr);
                    ASSERT_NE(output, nullptr);
                    EXPECT_EQ(std::string(output, static_cast<size_t>(outLength)), text);
                    free(output);
                }
            }
        }
    }
}

}  // namespace
