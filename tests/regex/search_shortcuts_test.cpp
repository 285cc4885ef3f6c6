// The search shortcuts that Compile decides (regex/search_plan.h, regex/compiler/plan_search.cpp)
// against the plain search, which attempts a match at every position: the same matches, group
// spans and replacements, whatever the pattern, flags and text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "regex/regex.h"
#include "regex/search_shortcuts.h"
#include "tests/regex/support/random_pattern.h"
#include "tests/regex/support/search_matches.h"

namespace {

using regex_test::AllMatches;

/// The same pattern compiled twice: with every shortcut, and with none.
struct RegexPair {
    CRegex fast;
    CRegex plain;

    RegexPair(const std::string& pattern, int flags, const CWorkLimits& limits) {
        fast.SetWorkLimits(limits);
        plain.SetWorkLimits(limits);
        fast.Compile(pattern.data(), static_cast<int>(pattern.size()), flags);
        const regex_test::ShortcutsOff off;
        plain.Compile(pattern.data(), static_cast<int>(pattern.size()), flags);
    }
};

bool Stopped(const std::vector<std::string>& matches) {
    return !matches.empty() && matches.back() == "stopped";
}

/// The replaced text, or "(none)" when Replace made no text.
std::string Replaced(const CRegex& regex, const std::string& text, const std::string& replacement,
                     int start) {
    int length = 0;
    char* out =
        regex.Replace(text.data(), static_cast<int>(text.size()), replacement.data(),
                      static_cast<int>(replacement.size()), &length, start, -1, nullptr, nullptr);
    if (out == nullptr) {
        return "(none)";
    }
    std::string produced(out, static_cast<size_t>(length));
    std::free(out);
    return produced;
}

/// Matches of the start spans only, for the hand-written cases.
std::vector<std::string> MatchSpans(const CRegex& regex, const std::string& text, int start) {
    std::vector<std::string> spans;
    for (const std::string& match : AllMatches(regex, text, start)) {
        spans.push_back(match.substr(0, match.find(' ')));
    }
    return spans;
}

/// Texts that favour the shortcuts' edges: line breaks, the pattern's own letters, both cases.
std::string ShortcutText(std::mt19937& random) {
    std::string text = regex_test::RandomText(random, 40);
    if (random() % 3 == 0) {
        text += regex_test::RandomText(random, 12);
        text.insert(text.begin() + static_cast<long>(random() % (text.size() + 1)), '\n');
    }
    return text;
}

}  // namespace

TEST(SearchShortcuts, RandomPatternsMatchAsThePlainSearch) {
    std::mt19937 random(771203);
    const int flagBits[] = {0,        DOT_ALL,  LINE_ANCHORS, SEARCH_ANCHOR,
                            CASELESS, BACKWARD, FREE_SPACING};
    for (int i = 0; i < 2500; ++i) {
        const std::string pattern = regex_test::RandomPattern(random, 2);
        // Random combinations, and each flag alone on the same pattern.
        const int flags = i % 2 == 0 ? regex_test::RandomFlags(random)
                                     : flagBits[static_cast<size_t>(i / 2) % std::size(flagBits)];
        SCOPED_TRACE("pattern \"" + pattern + "\" flags " + std::to_string(flags));
        const RegexPair pair(pattern, flags, regex_test::SmallWorkLimits());
        for (int t = 0; t < 4; ++t) {
            const std::string text = ShortcutText(random);
            const int start =
                t == 3 ? static_cast<int>(random() % (text.size() + 2)) : -1;  // also mid-text
            SCOPED_TRACE("text \"" + text + "\" start " + std::to_string(start));
            const std::vector<std::string> fast = AllMatches(pair.fast, text, start);
            const std::vector<std::string> plain = AllMatches(pair.plain, text, start);
            if (Stopped(fast) || Stopped(plain)) {
                // A shortcut may spare the work that stopped the plain search; the matches
                // found before either stop must still agree.
                const size_t fastFound = fast.size() - (Stopped(fast) ? 1 : 0);
                const size_t plainFound = plain.size() - (Stopped(plain) ? 1 : 0);
                const auto common = static_cast<long>(std::min(fastFound, plainFound));
                EXPECT_EQ(std::vector<std::string>(fast.begin(), fast.begin() + common),
                          std::vector<std::string>(plain.begin(), plain.begin() + common));
                continue;
            }
            ASSERT_EQ(fast, plain);
            const std::string replacement = regex_test::RandomReplacement(random);
            ASSERT_EQ(Replaced(pair.fast, text, replacement, start),
                      Replaced(pair.plain, text, replacement, start))
                << "replacement \"" << replacement << "\"";
        }
    }
}

namespace {

/// One of `pieces`, chosen at random.
template <size_t N>
std::string Pick(std::mt19937& random, const char* const (&pieces)[N]) {
    return pieces[random() % N];
}

/// A pattern built the way the shortcuts read patterns: position tests, then loops, literals,
/// sets and groups, so that prefixes, first bytes, leading loops and required bytes all occur.
std::string ShortcutPattern(std::mt19937& random) {
    static const char* const kStarts[] = {"",  "",  "",    "\\b", "\\B",
                                          "^", "$", "\\A", "\\G", "(?=a)"};
    static const char* const kLoops[] = {
        "[a-c]+",    "\\w+",      "[^ ]*",      "a{1,2}",        "[ab]{2,}", "[a-z]++",
        "b*?",       "[AB]+",     "\\d+",       "[^@:]+",        "([a-c]+)", "(\\w*?)",
        "(?:[^ ]+)", "(?:ab|a)?", "(?:a|b){2}", "(?:a[bc]|c)??", "[^\n]*?"};
    static const char* const kItems[] = {"@",         ":",
                                         "ab",        "A",
                                         "[@:]",      "\\b",
                                         "$",         "c",
                                         "(a|b)",     "(?:ab|ac)",
                                         "\\s",       "[A-C]",
                                         "\\1?",      "\n",
                                         "x?",        ".",
                                         "(?<=a)",    "b{2}",
                                         "(?:19|20)", "(?:[ab]c){2}",
                                         "(a|ab)",    "(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)"};
    std::string pattern = Pick(random, kStarts);
    const int items = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < items; ++i) {
        pattern += random() % 2 == 0 ? Pick(random, kLoops) : Pick(random, kItems);
    }
    return pattern;
}

/// A text over the bytes those patterns care about.
std::string ShortcutPatternText(std::mt19937& random) {
    static const char kBytes[] = "aabbcAB@: \n\r1_2059.";
    const size_t length = random() % 30;
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += kBytes[random() % (sizeof kBytes - 1)];
    }
    return text;
}

}  // namespace

TEST(SearchShortcuts, ShortcutShapedPatternsMatchAsThePlainSearch) {
    std::mt19937 random(90412);
    const int flagSets[] = {0,
                            CASELESS,
                            BACKWARD,
                            LINE_ANCHORS,
                            BACKWARD | CASELESS,
                            LINE_ANCHORS | BACKWARD,
                            SEARCH_ANCHOR,
                            DOT_ALL};
    for (int i = 0; i < 3000; ++i) {
        const std::string pattern = ShortcutPattern(random);
        const int flags = flagSets[random() % std::size(flagSets)];
        SCOPED_TRACE("pattern \"" + pattern + "\" flags " + std::to_string(flags));
        const RegexPair pair(pattern, flags, CWorkLimits());
        for (int t = 0; t < 3; ++t) {
            const std::string text = ShortcutPatternText(random);
            const int start = t == 2 ? static_cast<int>(random() % (text.size() + 1)) : -1;
            SCOPED_TRACE("text \"" + text + "\" start " + std::to_string(start));
            ASSERT_EQ(AllMatches(pair.fast, text, start), AllMatches(pair.plain, text, start));
            ASSERT_EQ(Replaced(pair.fast, text, "<$&$1>", start),
                      Replaced(pair.plain, text, "<$&$1>", start));
        }
    }
}

namespace {

struct ShortcutCase {
    const char* name;
    const char* pattern;
    int flags;
    std::string text;
    int start;
    /// Every match as "start-end", in search order.
    std::vector<std::string> matches;
};

std::ostream& operator<<(std::ostream& out, const ShortcutCase& c) {
    return out << c.name;
}

}  // namespace

class ShortcutCases : public ::testing::TestWithParam<ShortcutCase> {};

TEST_P(ShortcutCases, FindTheMatchesOfThePlainSearch) {
    const ShortcutCase& c = GetParam();
    const RegexPair pair(c.pattern, c.flags, CWorkLimits());
    EXPECT_EQ(MatchSpans(pair.fast, c.text, c.start), c.matches);
    EXPECT_EQ(MatchSpans(pair.plain, c.text, c.start), c.matches);
    EXPECT_EQ(Replaced(pair.fast, c.text, "[$&]", c.start),
              Replaced(pair.plain, c.text, "[$&]", c.start));
}

INSTANTIATE_TEST_SUITE_P(
    SearchShortcuts, ShortcutCases,
    ::testing::Values(
        // Anchored: one attempt at the text's start, its end, or where the search began.
        ShortcutCase{"TextStart", "\\Aab", 0, "abab", -1, {"0-2"}},
        ShortcutCase{"TextStartFromMidText", "\\Aab", 0, "abab", 2, {}},
        ShortcutCase{"CaretWithoutLineAnchors", "^a", 0, "a\na", -1, {"0-1"}},
        ShortcutCase{"TextEnd", "b\\z", 0, "abab", -1, {"3-4"}},
        ShortcutCase{"TextEndAlone", "$", 0, "ab", -1, {"2-2"}},
        ShortcutCase{"SearchStartEachMatch", "\\Gab", SEARCH_ANCHOR, "ababxab", -1, {"0-2", "2-4"}},
        ShortcutCase{"SearchStartMidText", "\\Gab", SEARCH_ANCHOR, "xxab", 2, {"2-4"}},
        // Line anchors: only line starts, with CR LF one break and a lone CR a break.
        ShortcutCase{"LineStarts",
                     "^#",
                     LINE_ANCHORS,
                     "#a\n#b\r\n#c\r#d x#",
                     -1,
                     {"0-1", "3-4", "7-8", "10-11"}},
        ShortcutCase{"LineStartWithWideFirstSet",
                     "^\\w+",
                     LINE_ANCHORS,
                     "ab cd\nef\r\n\r\ngh",
                     -1,
                     {"0-2", "6-8", "12-14"}},
        ShortcutCase{"EmptyLines", "^$", LINE_ANCHORS, "a\n\nb\r\n\r\n", -1, {"2-2", "6-6", "8-8"}},
        ShortcutCase{"LineEnds", "$\\r?\\n?", LINE_ANCHORS, "a\r\nb\nc", -1, {"1-3", "4-5", "6-6"}},
        // First bytes: one byte, a byte in both cases, a small set, a wide set.
        ShortcutCase{"CaselessFirstByte",
                     "go+gle",
                     CASELESS,
                     "GOOGLE google gOgLe",
                     -1,
                     {"0-6", "7-13", "14-19"}},
        ShortcutCase{"CaselessSet", "[a-c]x", CASELESS, "Ax bX cx dx", -1, {"0-2", "3-5", "6-8"}},
        ShortcutCase{"CaselessPrefix",
                     "q[u]iz-\\d",
                     CASELESS,
                     "QUIZ-x quiz-1 qUiZ-2",
                     -1,
                     {"7-13", "14-20"}},
        ShortcutCase{"CaselessPrefixBackward",
                     "ab-C",
                     CASELESS | BACKWARD,
                     "AB-c x ab-c",
                     -1,
                     {"7-11", "0-4"}},
        ShortcutCase{"CaselessPrefixNotAcrossCases", "@a", CASELESS, "`A @A", -1, {"3-5"}},
        ShortcutCase{
            "TwoFirstBytes", "(?:19|20)\\d\\d", 0, "1850 1999 2024 2150", -1, {"5-9", "10-14"}},
        // Two lead bytes scanned for at once, both ways, and runs long enough to be scanned
        // for their ends.
        ShortcutCase{"LeadPair",
                     "\\b(?:19|20)\\d\\d\\b",
                     0,
                     "1920 20 2019x 1999 12009 2000",
                     -1,
                     {"0-4", "14-18", "25-29"}},
        ShortcutCase{"LeadPairBackward",
                     "\\b(?:19|20)\\d\\d\\b",
                     BACKWARD,
                     "1920 20 2019x 1999 12009 2000",
                     -1,
                     {"25-29", "14-18", "0-4"}},
        // A pair of wide sets read a byte at a time: word characters, then a blank five on;
        // the texts' words and blanks at both ends, tabs and line breaks among the blanks.
        ShortcutCase{"ScalarLeadPair",
                     "\\w{5}\\s\\w{2}",
                     0,
                     "abcde fg abcd ef abcdefg\thi_12345\nxy",
                     -1,
                     {"0-8", "19-27", "28-36"}},
        ShortcutCase{"ScalarLeadPairBackward",
                     "\\w{5}\\s\\w{2}",
                     BACKWARD,
                     "abcde fg abcd ef abcdefg\thi_12345\nxy",
                     -1,
                     {"28-36", "19-27", "0-8"}},
        ShortcutCase{"LongRunsScanned",
                     "^(#{1,4}) ([^\\r\\n]*)$",
                     LINE_ANCHORS,
                     "## a heading well over thirty-two bytes long\n#### x\r\n##### no",
                     -1,
                     {"0-44", "45-51"}},
        ShortcutCase{"LongLazyRunScanned",
                     "<t>(.*?)</t>",
                     0,
                     "<t>a title with </b> tags longer than sixteen bytes</t> <t>x</t>",
                     -1,
                     {"0-55", "56-64"}},
        ShortcutCase{"LongWordBackward",
                     "\\b[A-Z][a-z]+\\b",
                     BACKWARD,
                     "Supercalifragilisticexpialidocious and Xy zZz",
                     -1,
                     {"39-41", "0-34"}},
        ShortcutCase{
            "WideFirstSet", "[^ ]+@\\w+", 0, "a b@c d@@e f@g", -1, {"2-5", "6-10", "11-14"}},
        ShortcutCase{
            "NonAsciiFirstByte", "\\xe9t\\xe9", CASELESS, "\xc9T\xc9 \xe9t\xe9", -1, {"4-7"}},
        // Literal prefix, also through groups and repetitions.
        ShortcutCase{"LiteralPrefix", "<h([1-6])>", 0, "<h <h7> <h2> <h3>", -1, {"8-12", "13-17"}},
        ShortcutCase{
            "PrefixThroughGroups", "(?:ab)(c)d{2}", 0, "abcd abcdd xabcdd", -1, {"5-10", "12-17"}},
        ShortcutCase{"PrefixOfAlternatives", "abc|abd", 0, "ab abd abc", -1, {"3-6", "7-10"}},
        ShortcutCase{
            "PrefixBeforeWordBoundary", "\\bfun\\b", 0, "fun funny afun fun", -1, {"0-3", "15-18"}},
        // A byte every match requires, looked for once an attempt has failed.
        ShortcutCase{"RequiredByte", "\\w+@\\w+", 0, "ab cd e@f gh", -1, {"6-9"}},
        ShortcutCase{"RequiredByteMissing", "\\w+@\\w+", 0, "ab cd ef gh", -1, {}},
        ShortcutCase{"RequiredAfterLongRun", "[a-z]{3}:", 0, "ab:abc:xy:", -1, {"3-7"}},
        // Shortest match near the end of the text.
        ShortcutCase{"MinLengthAtEnd", "\\d{3}", 0, "12 345 67", -1, {"3-6"}},
        ShortcutCase{"MinLengthExactlyAtEnd", "x\\w\\w", 0, "ax xyz", -1, {"3-6"}},
        // Right to left: matches end where the prefix ends, and searches run from the end.
        ShortcutCase{"BackwardLiteral", "ab", BACKWARD, "abxab", -1, {"3-5", "0-2"}},
        ShortcutCase{"BackwardFirstByte",
                     "\\b[A-Z][a-z]+\\b",
                     BACKWARD,
                     "One two Three",
                     -1,
                     {"8-13", "0-3"}},
        ShortcutCase{"BackwardTextEnd", "b$", BACKWARD, "abab", -1, {"3-4"}},
        ShortcutCase{"BackwardTextStart", "\\Aab", BACKWARD, "abab", -1, {"0-2"}},
        ShortcutCase{"BackwardLineStart",
                     "^\\w",
                     BACKWARD | LINE_ANCHORS,
                     "ab\ncd\r\nef",
                     -1,
                     {"7-8", "3-4", "0-1"}},
        ShortcutCase{
            "BackwardRequired", "\\w+=\\d", BACKWARD, "a=1 bb=x cc=2", -1, {"9-13", "0-3"}},
        ShortcutCase{"BackwardMinLength", "\\d\\d", BACKWARD, "1 23 4", -1, {"2-4"}},
        ShortcutCase{"BackwardFromMidText", "ab", BACKWARD, "abab", 3, {"0-2"}},
        // No shortcut may apply: empty matches, look-behind, back-reference, call first.
        ShortcutCase{"EmptyMatches", "a*", 0, "baa", -1, {"0-0", "1-3", "3-3"}},
        ShortcutCase{"LookBehindFirst", "(?<=a)b", 0, "ab bb ab", -1, {"1-2", "7-8"}},
        ShortcutCase{"BackReference", "(a)\\1", 0, "a aa", -1, {"2-4"}},
        ShortcutCase{"CallFirst", "(?1)(x)", 0, "xx x", -1, {"0-2"}},
        // Word boundaries where a match starts decide the byte beside it.
        ShortcutCase{"BoundaryBeforeWord", "\\bab", 0, "ab cab ab", -1, {"0-2", "7-9"}},
        ShortcutCase{"NoBoundaryBeforeWord", "\\Bab", 0, "ab cab", -1, {"4-6"}},
        ShortcutCase{"BoundaryBeforeNonWord", "\\b[ .]+", 0, "a. b", -1, {"1-3"}},
        // A leading loop that keeps its bytes: a failed run is passed over whole, unless the
        // maximum cut it short or it reached the text's edge.
        ShortcutCase{"LeadingLoopRuns", "[a-z]+@x", 0, "abc abc@x ab@y a@x", -1, {"4-9", "15-18"}},
        ShortcutCase{"LeadingLoopMaximum", "[a-z]{1,2}:", 0, "abc: ab:", -1, {"1-4", "5-8"}},
        ShortcutCase{"LeadingLoopAtTextEnd", "\\w+!", 0, "ab cd", -1, {}},
        ShortcutCase{"LeadingLoopBeforeTextEnd", "\\w+!", 0, "ab cd!", -1, {"3-6"}},
        ShortcutCase{
            "LeadingLoopBackward", "[A-Z][a-z]+", BACKWARD, "xAbc Def ghi", -1, {"5-8", "1-4"}},
        // The byte after an unbounded leading loop, much rarer than the loop's, is scanned for
        // and the run before it stepped back over.
        ShortcutCase{"AfterLoopScan", "[a-z]+@", 0, "ab cd@ x@ @ ef@", -1, {"3-6", "7-9", "12-15"}},
        ShortcutCase{"AfterLoopScanMinimum", "[a-z]{2,}@", 0, "a@ ab@ abc@", -1, {"3-6", "7-11"}},
        ShortcutCase{"AfterLoopScanFromMidRun", "[a-z]+@", 0, "xxabc@", 3, {"3-6"}},
        ShortcutCase{"AfterLoopTakenByTheLoop", "[a-z@]++@", 0, "ab@ @", -1, {}},
        ShortcutCase{"LeadingLoopInAGroup", "([a-z]+)(@)x", 0, "ab@y cd@x", -1, {"5-9"}},
        ShortcutCase{
            "LeadingLazyLoopInAGroup", "(?:([a-z]+?))\\b:", 0, "ab cd: e:", -1, {"3-6", "7-9"}},
        ShortcutCase{"LeadingRunInAGroup", "(.*)x", 0, "abxab\nzx", -1, {"0-3", "6-8"}},
        ShortcutCase{
            "AfterLoopScanBackward", "[A-Z][a-z]+", BACKWARD, "Ab cD xYz Q", -1, {"7-9", "0-2"}},
        ShortcutCase{
            "AfterLoopScanBackwardFromMidRun", "[A-Z][a-z]+", BACKWARD, "Abcd", 3, {"0-3"}},
        // After a failed attempt, a leading unbounded loop's run is passed over.
        ShortcutCase{"LeadingDotStar", ".*ab", 0, "xxaxb\nyyab zab", -1, {"6-14"}},
        ShortcutCase{"LeadingDotStarBackward", "ab.*", BACKWARD, "ab zz\nab", -1, {"6-8", "0-5"}},
        ShortcutCase{"LeadingLazyRun", "[a-z]*?c:", 0, "abd:abc: c:", -1, {"4-8", "9-11"}},
        ShortcutCase{"LeadingRunWithBackReference", "[ab]*(a)\\1", 0, "abaa", -1, {"0-4"}},
        // A literal whose rarest byte is common in the text.
        ShortcutCase{"DenseRareByte", "xq", 0, std::string(40, 'q') + "xq", -1, {"40-42"}},
        ShortcutCase{
            "DenseRareByteBackward", "xq", BACKWARD, "xq" + std::string(40, 'q'), -1, {"0-2"}},
        // One-byte loops: giving back bytes only where the follower could start.
        ShortcutCase{"GreedyGivesBack", "a+ab", 0, "aaab aab ab", -1, {"0-4", "5-8"}},
        ShortcutCase{"GreedyKeepsAll", "[a-z]+:", 0, "abc: de:f", -1, {"0-4", "5-8"}},
        ShortcutCase{"GreedyGivesBackToFollower", "[a-z]*c[a-z]", 0, "abcabcd x", -1, {"0-7"}},
        ShortcutCase{"GreedyGivesBackIntoMinimum", "a{2,}ab", 0, "aaab aab", -1, {"0-4"}},
        ShortcutCase{"GreedyGivesBackPastMisfits", "[a-c]+bz", 0, "abcbz abcbc", -1, {"0-5"}},
        ShortcutCase{
            "GreedyGivesBackBackward", "a[a-z]*", BACKWARD, "xbab cxa", -1, {"7-8", "2-4"}},
        ShortcutCase{"GreedyInAGroupKeepsAll", "(\\w+)\\s+\\1", 0, "ab abc abc x", -1, {"0-5"}},
        ShortcutCase{"GreedyInAGroupGivesBack", "(a+)ab", 0, "aaab", -1, {"0-4"}},
        ShortcutCase{
            "LazyTakesToFollower", "<(.*?)>", 0, "<ab> <> <c>d>", -1, {"0-4", "5-7", "8-11"}},
        ShortcutCase{"LazyTakesToFollowerBackward", "x.*?y", BACKWARD, "xaybby", -1, {"0-6"}},
        ShortcutCase{"LazyFollowerNeverComes", "a.*?z", 0, "abc\nz", -1, {}},
        ShortcutCase{"LazyLoop", "<.*?>", 0, "<a><bb>", -1, {"0-3", "3-7"}},
        // The same before a back-reference, which leaves every attempt to the node graph: its
        // lazy loops read on to where the follower may start, within bounds, both ways, up to
        // the text's end.
        ShortcutCase{"LazyToFollowerBeforeABackReference",
                     "<(h[1-6])>(.*?)</\\1>",
                     0,
                     "<h1>a<b</h2>c</h1> <h2>\n</h2><h3>\xc3\xa9</h3>",
                     -1,
                     {"0-18", "29-40"}},
        ShortcutCase{"LazyBoundedBeforeABackReference",
                     "(a)b.{0,2}?\\1",
                     0,
                     "abxxa abxa aba ab",
                     -1,
                     {"0-5", "6-10", "11-14"}},
        ShortcutCase{"LazyBackwardBeforeABackReference",
                     "\\1.*?x(\\w)",
                     BACKWARD,
                     "aqqxa bxb",
                     -1,
                     {"6-9", "0-5"}},
        ShortcutCase{"LazyToTheTextEndBeforeABackReference", "(a).*?\\1", 0, "ab a", -1, {"0-4"}},
        ShortcutCase{"LazyRunsOutBeforeABackReference", "(a).*?\\1", 0, "abc", -1, {}},
        ShortcutCase{"PossessiveLoop", "a++a", 0, "aaa", -1, {}},
        ShortcutCase{"ExactCount", "x{2}y", 0, "xy xxy xxxy", -1, {"3-6", "8-11"}}),
    [](const ::testing::TestParamInfo<ShortcutCase>& info) { return info.param.name; });

TEST(SearchShortcuts, CompileDecidesThePlan) {
    {
        const CRegex regex("function", 0);
        EXPECT_EQ(regex.SearchPlan().prefix, "function");
        EXPECT_EQ(regex.SearchPlan().minLength, 8);
    }
    {
        const CRegex regex("<(h[1-6])\\b", 0);
        EXPECT_EQ(regex.SearchPlan().prefix, "<h");
    }
    {
        const CRegex regex("[A-Z][a-z]+ed", BACKWARD);
        EXPECT_EQ(regex.SearchPlan().prefix, "ed") << "right to left the prefix ends the match";
    }
    {
        const CRegex regex("go-le", CASELESS);
        EXPECT_EQ(regex.SearchPlan().prefix, "go-le");
        EXPECT_EQ(regex.SearchPlan().prefixFold, std::string("\1\1\0\1\1", 5));
        EXPECT_TRUE(regex.SearchPlan().hasFirstBytes);
        EXPECT_EQ(regex.SearchPlan().firstBytes.Count(), 2);
    }
    {
        const CRegex regex("^(#{1,4}) ", LINE_ANCHORS);
        EXPECT_EQ(regex.SearchPlan().anchor, CSearchPlan::kLineStart);
        EXPECT_EQ(regex.SearchPlan().prefix, "#");
    }
    {
        const CRegex regex("[\\w.+-]+@[\\w-]+", 0);
        EXPECT_EQ(regex.SearchPlan().required, "@");
        EXPECT_EQ(regex.SearchPlan().requiredOffset, 1);
        EXPECT_TRUE(regex.SearchPlan().hasLeadingLoop);
    }
    {
        const CRegex regex("\\b[A-Z][a-z]+\\b", BACKWARD);
        EXPECT_TRUE(regex.SearchPlan().hasOutsideBytes);
        EXPECT_TRUE(regex.SearchPlan().hasLeadingLoop);
    }
    // Nothing at all for what may match empty or starts where the shortcuts cannot see.
    for (const char* pattern : {"a*", "(?<=x)a", "\\1(a)", "(?1)(a)", "(?(1)a|b)c", "x(?R)?"}) {
        const CRegex regex(pattern, 0);
        EXPECT_FALSE(regex.SearchPlan().hasFirstBytes) << pattern;
        EXPECT_TRUE(regex.SearchPlan().prefix.empty()) << pattern;
    }
}

TEST(SearchShortcuts, SwitchedOffCompilesAPlainRegex) {
    const regex_test::ShortcutsOff off;
    const CRegex regex("^function", 0);
    EXPECT_FALSE(regex.SearchPlan().Active());
}

// A search that the plan ends early leaves the context as an exhausted plain search does: one
// step past the last position tried, so later searches find nothing at once.
TEST(SearchShortcuts, AnEndedSearchLeavesTheContextWhereThePlainSearchWould) {
    const struct {
        const char* pattern;
        int flags;
        int endPosition;  // for the 10-byte text below
    } cases[] = {
        {"zebra", 0, 11},
        {"a[xq]", 0, 11},
        {"zebra", BACKWARD, -1},
        {"\\Aq", 0, 11},
    };
    const std::string text = "abc abc ab";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        for (const bool shortcuts : {true, false}) {
            SetSearchShortcutsEnabled(shortcuts);
            const CRegex regex(c.pattern, c.flags);
            SetSearchShortcutsEnabled(true);
            CMatchContext context;
            regex.Prepare(text.data(), static_cast<int>(text.size()), -1, &context);
            EXPECT_FALSE(regex.Search(&context).IsMatched());
            EXPECT_EQ(context.pos, c.endPosition) << "shortcuts " << shortcuts;
            EXPECT_FALSE(regex.Search(&context).IsMatched());
        }
    }
}
