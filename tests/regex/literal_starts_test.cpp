// Patterns whose every match begins with one of a few literals (names in an alternation) are
// searched by scanning for the literals themselves: the same matches and group spans as the plain
// search, which attempts a match at every position, on texts full of near misses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/literal_set_scan.h"
#include "regex/regex.h"
#include "regex/search_shortcuts.h"
#include "tests/regex/support/search_matches.h"

namespace {

using regex_test::AllMatches;

/// The matches of `pattern` in `text` without any search shortcut.
std::vector<std::string> PlainMatches(const std::string& pattern, int flags,
                                      const std::string& text) {
    const CRegex plain = [&] {
        const regex_test::ShortcutsOff off;
        return CRegex(pattern.c_str(), flags);
    }();
    return AllMatches(plain, text);
}

struct LiteralStartsCase {
    const char* name;
    std::string pattern;
    int flags;
    std::string text;
    /// Whether the plan scans for the literals (or leaves the pattern to the other shortcuts).
    bool scansLiterals;
    /// How many matches the text holds.
    int matchCount;
};

std::ostream& operator<<(std::ostream& out, const LiteralStartsCase& c) {
    return out << c.name;
}

const std::string kRussianNames = "Шерлок|Холмс|Ватсон|Лестрейд|Хадсон";
const std::string kChineseNames = "福尔摩斯|华生|雷斯垂德|哈德森|莫里亚蒂";

}  // namespace

class LiteralStartsCases : public ::testing::TestWithParam<LiteralStartsCase> {};

TEST_P(LiteralStartsCases, FindTheMatchesOfThePlainSearch) {
    const LiteralStartsCase& c = GetParam();
    const CRegex fast(c.pattern.c_str(), c.flags);
    EXPECT_EQ(fast.SearchPlan().hasLiteralStarts, c.scansLiterals);
    const std::vector<std::string> found = AllMatches(fast, c.text);
    EXPECT_EQ(found, PlainMatches(c.pattern, c.flags, c.text));
    EXPECT_EQ(static_cast<int>(found.size()), c.matchCount);
}

INSTANTIATE_TEST_SUITE_P(
    LiteralStarts, LiteralStartsCases,
    ::testing::Values(
        // Names sharing their first letter (Х) and lead byte with almost every letter around.
        LiteralStartsCase{"RussianNearMisses", kRussianNames, 0,
                          "Хол Холм Холмс, Хадсо Хадсон; Ватсо Ватсон Лестрей Шерло Шерлок", true,
                          4},
        // A name ending exactly at the text's end, and one cut short by it.
        LiteralStartsCase{"NameAtTextEnd", kRussianNames, 0, "и ещё Хадсон", true, 1},
        LiteralStartsCase{"NameCutByTextEnd", kRussianNames, 0, "и ещё Хадсо", true, 0},
        LiteralStartsCase{"NameIsWholeText", kChineseNames, 0, "华生", true, 1},
        // Names sharing their first character, next to each other and inside one another.
        LiteralStartsCase{"ChineseNearMisses", kChineseNames, 0,
                          "福尔摩福尔摩斯华华生雷斯垂雷斯垂德哈德哈德森莫里亚莫里亚蒂", true, 5},
        LiteralStartsCase{"OverlappingNames", "华生华|生华生|华生", 0, "华生华生华生", true, 2},
        // A name that begins another: the first alternative that matches wins, as ever.
        LiteralStartsCase{"NameBeginsAnother", "Холм|Холмс|Ватсон", 0, "Холмс Холм Ватсон", true,
                          3},
        // Under a capturing group, an atomic group and after a position test (word characters
        // are ASCII, so no word boundary lies between Cyrillic letters).
        LiteralStartsCase{"InsideGroups", "\\B(?>(Холмс|Ватсон))(,)?", 0,
                          "Холмс, Ватсон и доктор Ватсон", true, 3},
        LiteralStartsCase{"MandatoryRepetition", "(?:华生|福尔摩斯){2}", 0, "华生华生福尔摩斯华生",
                          true, 2},
        // Caseless reading compares only ASCII letters, so non-ASCII names stay exact.
        LiteralStartsCase{"CaselessWithoutAsciiLetters", kRussianNames, CASELESS, "ХОЛМС Холмс",
                          true, 1},
        // Mixed with ASCII first bytes, scanned for first.
        LiteralStartsCase{"AsciiNames", "Sherlock|Holmes|Watson", 0,
                          "Sherlo Holme Watso Sherlock Holmes Watson", true, 3},
        // Not literal starts: an optional name, a caseless ASCII letter, a one-byte alternative,
        // a look-ahead before the names, right to left.
        LiteralStartsCase{"OptionalName", "(?:Холмс)?Ватсон", 0, "ХолмсВатсон Ватсон", false, 2},
        LiteralStartsCase{"CaselessAscii", "Holmes|Watson", CASELESS, "HOLMES watson", false, 2},
        LiteralStartsCase{"OneByteAlternative", "華生|x", 0, "x華生", false, 2},
        LiteralStartsCase{"LookAheadFirst", "(?=Х)(?:Холмс|Хадсон)", 0, "Холмс Хадсон", false, 2},
        LiteralStartsCase{"RightToLeft", kRussianNames, BACKWARD, "Холмс и Ватсон", false, 2}),
    [](const ::testing::TestParamInfo<LiteralStartsCase>& info) { return info.param.name; });

TEST(LiteralSetScan, FindsOnlyWholeLiteralsWithinTheRange) {
    CLiteralSetScan scan;
    ASSERT_TRUE(scan.Assign({"Холмс", "Хадсон", "Холм"}));
    // "Холмс" begins with "Холм", which alone finds every start either would.
    EXPECT_EQ(scan.Literals(), (std::vector<std::string>{"Хадсон", "Холм"}));
    const std::string text = "Хол Хадсо Холм";
    const int length = static_cast<int>(text.size());
    const int holm = static_cast<int>(text.rfind("Холм"));
    EXPECT_EQ(scan.FindForward(text.data(), 0, length), holm);
    EXPECT_EQ(scan.FindForward(text.data(), holm + 1, length), -1);
    EXPECT_EQ(scan.FindForward(text.data(), 0, length - 1), -1) << "the range cuts the literal";
    EXPECT_FALSE(scan.Assign({"x", "Холмс"})) << "a one-byte literal rules out too little";
    EXPECT_TRUE(scan.Empty());
}
