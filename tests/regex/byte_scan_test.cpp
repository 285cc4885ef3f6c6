// The byte and literal scans the search driver skips text with, against a plain byte-by-byte
// search: every occurrence found, none invented, none read past the given range, in texts
// whose occurrences fall on every offset of a block, at both ends and with letters in either
// case.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "regex/byte_scan.h"

namespace {

/// First start in `from` .. `to` - length where `literal` lies, letters flagged in `fold`
/// taken in either case; -1 when none.
int PlainFindForward(const std::string& text, int from, int to, const std::string& literal,
                     const std::string& fold) {
    const int length = static_cast<int>(literal.size());
    for (int at = from; at + length <= to; ++at) {
        bool lies = true;
        for (int i = 0; i < length && lies; ++i) {
            char c = text[static_cast<std::size_t>(at + i)];
            if (!fold.empty() && fold[static_cast<std::size_t>(i)] != 0 && c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c + ('a' - 'A'));
            }
            lies = c == literal[static_cast<std::size_t>(i)];
        }
        if (lies) {
            return at;
        }
    }
    return -1;
}

/// A random text over a small alphabet, with upper-case letters and bytes above 0x7F, so that
/// partial occurrences are frequent.
std::string RandomText(std::mt19937& random, int length) {
    static const char kAlphabet[] = "abcfnuAFN \x80\xff";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kAlphabet) - 2);
    std::string text;
    for (int i = 0; i < length; ++i) {
        text.push_back(kAlphabet[pick(random)]);
    }
    return text;
}

struct LiteralCase {
    const char* literal;
    /// One flag per byte, '1' where the letter may stand in either case; empty for none.
    const char* fold;
};

TEST(ByteScan, LiteralScanFindsWhatAPlainSearchFinds) {
    const LiteralCase cases[] = {
        {"ab", ""},
        {"fun", ""},
        {"aaaa", ""},
        {"a\x80", ""},
        {"b a", ""},
        {"fn", "11"},
        {"nuf", "101"},
        {"abcfnuabcfnuabcfnu", ""},
        {"\xff\xff", ""},
        {"cafe", "1111"},
        {"function", "00000000"},
    };
    std::mt19937 random(20261213);
    for (const LiteralCase& test : cases) {
        std::string fold;
        for (const char* flag = test.fold; *flag != '\0'; ++flag) {
            fold.push_back(*flag == '1' ? '\1' : '\0');
        }
        const std::string literal = test.literal;
        CLiteralScan scan;
        scan.Assign(literal, fold);
        for (int round = 0; round < 200; ++round) {
            const int length = round % 70;
            std::string text = RandomText(random, length);
            // Plant the literal, in the case the flags allow, at a random place now and then.
            if (length >= static_cast<int>(literal.size()) && round % 3 == 0) {
                const int at = static_cast<int>(random() % (length - literal.size() + 1));
                for (std::size_t i = 0; i < literal.size(); ++i) {
                    char c = literal[i];
                    if (!fold.empty() && fold[i] != 0 && random() % 2 == 0) {
                        c = static_cast<char>(c - ('a' - 'A'));
                    }
                    text[static_cast<std::size_t>(at) + i] = c;
                }
            }
            for (int from = 0; from <= length; from += 1 + length / 5) {
                for (int to = from; to <= length; to += 1 + length / 7) {
                    // The range is copied alone so that a read beyond it is seen by ASan.
                    const std::vector<char> exact(text.begin(), text.begin() + to);
                    EXPECT_EQ(scan.FindForward(exact.data(), from, to),
                              PlainFindForward(text, from, to, literal, fold))
                        << "literal \"" << literal << "\" text \"" << text << "\" from " << from
                        << " to " << to;
                }
            }
        }
    }
}

TEST(ByteScan, SetScanFindsTheFirstMemberForward) {
    const char* sets[] = {"a",
                          "ab",
                          "b\xff",
                          "fnu",
                          "\x80N ",
                          "abcdef",
                          "\x7f\x80\x81\x82",
                          "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                          "\xfc\xfd\xfe\xff"};
    std::mt19937 random(7);
    for (const char* members : sets) {
        CByteSet set;
        for (const char* m = members; *m != '\0'; ++m) {
            set.Add(static_cast<unsigned char>(*m));
        }
        CByteScan scan;
        scan.Assign(set);
        for (int round = 0; round < 300; ++round) {
            const std::string text = RandomText(random, round % 60);
            const int length = static_cast<int>(text.size());
            for (int from = 0; from <= length; ++from) {
                const std::vector<char> exact(text.begin(), text.end());
                int expected = -1;
                for (int i = from; i < length && expected < 0; ++i) {
                    if (set.Contains(
                            static_cast<unsigned char>(text[static_cast<std::size_t>(i)]))) {
                        expected = i;
                    }
                }
                EXPECT_EQ(scan.FindForward(exact.data(), from, length), expected)
                    << "set \"" << members << "\" text \"" << text << "\" from " << from;
            }
        }
    }
}

}  // namespace
