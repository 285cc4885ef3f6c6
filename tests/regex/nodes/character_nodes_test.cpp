/*
 * Tests the nodes that read one character or a literal string: character sets, string literals and
 * named classes, read in either direction. Each case runs through MatchOnce. MatchOnce checks that
 * a failure leaves pos where it was, and that after a success MatchNext offers no second way, puts
 * pos back and leaves the backtrack stack empty. Its result is the end position or -1, so a
 * right-to-left match ends before its start.
 */
#include <gtest/gtest.h>

#include "tests/regex/nodes/graph_runner.h"

using namespace graph_test;

namespace {

constexpr int kBack = 1;

/// Runs `node` once at `pos` of `text`; returns the position after it, or -1 when it fails.
/// A success is undone with MatchNext, which must restore the position.
int MatchOnce(const CNode& node, const std::string& text, int pos) {
    CMatchContext ctx;
    ctx.text = text.data();
    ctx.textLength = static_cast<int>(text.size());
    ctx.pos = pos;
    // A failed node must not move pos.
    if (!node.Match(ctx)) {
        EXPECT_EQ(ctx.pos, pos);
        return -1;
    }
    const int end = ctx.pos;
    // These nodes match in one way only, so MatchNext fails. It must still undo the match and
    // leave no backtrack entry.
    EXPECT_EQ(node.MatchNext(ctx), 0);
    EXPECT_EQ(ctx.pos, pos);
    EXPECT_EQ(ctx.backtrackStack.Count(), 0);
    return end;
}

// Sets take their single characters and then their ranges as byte pairs ("ac" is a to c, and "\xff
// " runs backwards and holds nothing). The positive flag comes next, so a negated empty set
// matches any byte, even "\n". A right-to-left set reads the byte before pos, so on "ab" it reads
// "a" at 1 and "b" at 2.
TEST(CharacterNodes, SetsMatchOneCharacterInTheirDirection) {
    GraphBuilder g;
    struct Case {
        const char* name;
        const CNode* node;
        std::string text;
        int pos;
        int expectedEnd;  // -1: no match
    };
    // A named class pushed into the set's classes adds its characters to the listed "x".
    CCharSetNode* digitOrX = g.Set("x", "", 1);
    digitOrX->classes.Push(g.Make<CPosixNode>(":digit:", 0));
    const std::vector<Case> cases = {
        {"[a-c]", g.Set("", "ac"), "b", 0, 1},
        {"[a-c] outside", g.Set("", "ac"), "d", 0, -1},
        {"[xyz]", g.Set("xyz"), "z", 0, 1},
        {"[^a] at the end", g.Set("a", "", 0), "b", 1, -1},
        {"[^a] right to left at 0", g.Set("a", "", 0, kBack), "b", 0, -1},
        {"[^a] right to left", g.Set("a", "", 0, kBack), "ba", 1, 0},
        {"[^a] on a", g.Set("a", "", 0), "a", 0, -1},
        {"any character", g.Set("", "", 0), "\n", 0, 1},
        {"[a] right to left", g.Set("a", "", 1, kBack), "ab", 1, 0},
        {"[a] right to left reads before pos", g.Set("a", "", 1, kBack), "ab", 2, -1},
        {"[\\x20-\\xff] on a letter", g.Set("", " \xff"), "a", 0, 1},
        {"[\\x20-\\xff] on a high byte", g.Set("", " \xff"), "\xe9", 0, 1},
        {"[\\xff-\\x20] is an empty range", g.Set("", "\xff "), "a", 0, -1},
        {"[\\x80-\\xff] on a high byte", g.Set("", "\x80\xff"), "\xe9", 0, 1},
        {"[\\x80-\\xff] on a", g.Set("", "\x80\xff"), "a", 0, -1},
        {"[[:digit:]x] on 7", digitOrX, "7", 0, 1},
        {"[[:digit:]x] on x", digitOrX, "x", 0, 1},
        {"[[:digit:]x] on y", digitOrX, "y", 0, -1},
        {"outside the text", g.Set("", "", 0), "ab", 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MatchOnce(*c.node, c.text, c.pos), c.expectedEnd);
    }
}

// Caseless comparison folds only A to Z. "\xe9" and "\xc9", "[" and "{", and "@" and "`" differ by
// the same bit as a letter's case and still do not match. The empty literal matches empty, and a
// start outside the text fails.
TEST(CharacterNodes, StringsCompareExactlyOrIgnoringTheCaseOfAToZ) {
    struct Case {
        std::string literal;
        int backward;
        int ignoreCase;
        std::string text;
        int pos;
        int expectedEnd;
    };
    const std::vector<Case> cases = {
        {"abc", 0, 0, "abc", 0, 3},      {"abc", kBack, 0, "abc", 3, 0},
        {"abc", kBack, 0, "abc", 2, -1}, {"abc", 0, 0, "ab", 0, -1},
        {"abc", 0, 0, "ABC", 0, -1},     {"abc", 0, 1, "ABC", 0, 3},
        {"abc", 0, 1, "aBc", 0, 3},      {"ABC", kBack, 1, "xabc", 4, 1},
        {"\xe9", 0, 1, "\xc9", 0, -1},   {"[", 0, 1, "{", 0, -1},
        {"@", 0, 1, "`", 0, -1},         {"", 0, 0, "", 0, 0},
        {"a", 0, 0, "a", 2, -1},         {"a", kBack, 0, "a", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal + " on " + c.text + " at " + std::to_string(c.pos));
        CStringNode node(c.literal.data(), static_cast<int>(c.literal.size()), c.backward,
                         c.ignoreCase);
        EXPECT_EQ(MatchOnce(node, c.text, c.pos), c.expectedEnd);
    }
}

// Each class is tried forward at 0, which ends at 1, and backward at 1, which ends at 0. Backward
// at 0 has no byte to read and fails.
TEST(CharacterNodes, NamedClassesFollowTheirTable) {
    struct Case {
        const char* classText;
        std::string text;
        bool matches;
    };
    // An unknown name such as ":Alpha:" matches nothing even when negated. Text after the closing
    // colon, as in ":alpha:]extra", still yields the class.
    const std::vector<Case> cases = {
        {":alpha:", "q", true},
        {":alpha:", "5", false},
        {":^alpha:", "5", true},
        {":^alpha:", "q", false},
        {":Alpha:", "q", false},
        {":^Alpha:", "5", false},
        {":alpha", "q", false},
        {":alnum:", "7", true},
        {":ascii:", "\x7f", true},
        {":ascii:", "\x80", false},
        {":cntrl:", "\x1f", true},
        {":cntrl:", " ", false},
        {":digit:", "9", true},
        {":graph:", "~", true},
        {":graph:", " ", false},
        {":lower:", "a", true},
        {":lower:", "A", false},
        {":print:", " ", true},
        {":punct:", "!", true},
        {":punct:", "a", false},
        {":space:", "\v", true},
        {":upper:", "Z", true},
        {":xdigit:", "F", true},
        {":xdigit:", "g", false},
        {":xdigits:", "F", false},
        {":blank:", "\t", true},
        {":blank:", "\n", false},
        {":alpha:]extra", "q", true},
        {":", "q", false},
        {":^", "q", false},
        // Bytes above 127 belong to no class, whatever the program's locale.
        {":alpha:", "\xe9", false},
        {":print:", "\xa0", false},
        {":^alpha:", "\xe9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.classText) + " on " + c.text);
        CPosixNode forward(c.classText, 0);
        EXPECT_EQ(MatchOnce(forward, c.text, 0), c.matches ? 1 : -1);
        CPosixNode backward(c.classText, kBack);
        EXPECT_EQ(MatchOnce(backward, c.text, 1), c.matches ? 0 : -1);
        EXPECT_EQ(MatchOnce(backward, c.text, 0), -1);
    }
}

TEST(CharacterNodes, NamedClassTextMayBeBounded) {
    // Only the given characters are read: ":alpha" followed by ':' in memory is not ":alpha:".
    const char text[] = ":alpha:";
    CPosixNode bounded(text, 6, 0);
    // An unknown class name leaves classify null.
    EXPECT_EQ(bounded.classify, nullptr);
    CPosixNode whole(text, 7, 0);
    EXPECT_EQ(whole.classify, &CPosixNode::IsAlpha);
    // Negation keeps the same classifier and sets positive to 0.
    CPosixNode negated(":^xdigit:", 0);
    EXPECT_EQ(negated.classify, &CPosixNode::IsXdigit);
    EXPECT_EQ(negated.positive, 0);
}

TEST(CharacterNodes, BlankIsSpaceAndTabOnly) {
    // Every byte value is checked, high bytes included.
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(CPosixNode::IsBlank(c) != 0, c == ' ' || c == '\t') << c;
    }
}

}  // namespace
