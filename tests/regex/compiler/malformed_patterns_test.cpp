// Randomly assembled, mostly malformed patterns: every one must compile and match without a
// crash (the test build runs with AddressSanitizer and UndefinedBehaviorSanitizer), and every
// result must describe spans inside the text.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

#include "regex/regex.h"

namespace {

/// Pattern pieces: syntax characters, the starts of every construct, escapes, odd bytes.
const char* const kFragments[] = {
    "(",    ")",     "(?",    "(?<",  "(?<=", "(?<!",  "(?=",   "(?!",       "(?>",   "(?:",
    "(?i)", "(?-i",  "(?sm:", "(?g)", "(?(",  "(?(1)", "(?(n)", "(?(?=",     "(?P<",  "(?P=",
    "(?'",  "(?<n>", "[",     "]",    "[^",   "[:",    ":]",    "[:alpha:]", "[:^d",  "-",
    "\\",   "\\Q",   "\\E",   "\\L",  "\\U",  "\\x",   "\\x{",  "\\u4",      "\\k<",  "\\k'n'",
    "\\g",  "\\1",   "\\0",   "\\12", "{",    "}",     "{2,",   "{,3}",      "{1,2}", ",",
    "*",    "+",     "?",     "|",    "^",    "$",     ".",     "#",         " ",     "\n",
    "a",    "b",     "ab",    "\\b",  "\\B",  "\\G",   "\\d",   "\\w",       "\\s",   "\\Z",
    "\\z",  "\\A",   ">",     "'",    "(?#",  "9",     "n",     "\xff",      "\x80",  "(?x)"};

/// Bytes that texts are made of.
const char kTextBytes[] = "ab*(){}[]:-\n\r\xff 9";

// Joins 1 to 12 pieces, since random() % 12 gives 0 to 11. Each piece is a NUL byte with a chance
// of 1 in 16, and otherwise a fragment picked uniformly.
std::string RandomPattern(std::mt19937& random) {
    std::string pattern;
    const int pieces = static_cast<int>(random() % 12) + 1;
    for (int i = 0; i < pieces; ++i) {
        if (random() % 16 == 0) {
            // Exercise passes the pattern as pointer and length, so a NUL in the middle stays part
            // of the pattern.
            pattern += '\0';
        } else {
            pattern += kFragments[random() % (sizeof kFragments / sizeof kFragments[0])];
        }
    }
    return pattern;
}

std::string RandomText(std::mt19937& random) {
    std::string text;
    // Texts are 0 to 8 bytes long. The sizeof kTextBytes - 1 below leaves out the array's
    // terminating NUL.
    const int length = static_cast<int>(random() % 9);
    for (int i = 0; i < length; ++i) {
        text += kTextBytes[random() % (sizeof kTextBytes - 1)];
    }
    return text;
}

/// Compiles and searches; fails the test when a result lies outside the text.
void Exercise(const std::string& pattern, int flags, const std::string& text) {
    CRegex regex;
    regex.Compile(pattern.data(), static_cast<int>(pattern.size()), flags);
    // Even a malformed pattern must give a root node and a group count that is not negative.
    ASSERT_NE(regex.Root(), nullptr);
    ASSERT_GE(regex.GroupCount(), 0);
    // Looks up a name whether or not the pattern has one, and ignores the result.
    regex.FindGroupNumber("n");
    const int length = static_cast<int>(text.size());
    CMatchContext context;
    regex.Prepare(text.data(), length, -1, &context);
    // Allows at most length + 2 searches, so the test ends even if searches keep reporting
    // matches.
    for (int found = 0; found <= length + 1; ++found) {
        CMatchResult result = regex.Search(&context);
        if (result.IsMatched() == 0) {
            break;
        }
        ASSERT_LE(0, result.MatchStart());
        ASSERT_LE(result.MatchStart(), result.MatchEnd());
        ASSERT_LE(result.MatchEnd(), length);
        for (int group = 1; group <= result.MaxGroupNumber(); ++group) {
            // A negative start marks a group that took no part, and its end is not checked.
            if (result.GroupStart(group) >= 0) {
                ASSERT_LE(result.GroupStart(group), result.GroupEnd(group));
                ASSERT_LE(result.GroupEnd(group), length);
            }
        }
    }
    int outLength = -1;
    char* replaced =
        regex.Replace(text.data(), length, "[$1${n}$&]", 10, &outLength, -1, -1, nullptr, nullptr);
    ASSERT_NE(replaced, nullptr);
    ASSERT_GE(outLength, 0);
    std::free(replaced);
}

TEST(MalformedPatterns, RandomFragmentsNeverCrash) {
    // A fixed seed makes the rounds repeat run after run, so a reported round can be replayed.
    std::mt19937 random(20240607);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Stops after 30000 rounds or 3 seconds, whichever comes first, so slower sanitizer builds
    // cover fewer rounds.
    for (int round = 0; round < 30000 && std::chrono::steady_clock::now() < deadline; ++round) {
        const std::string pattern = RandomPattern(random);
        // Values 0 to 63 allow any combination of the six lowest flag bits.
        const int flags = static_cast<int>(random() % 64);
        const std::string text = RandomText(random);
        SCOPED_TRACE(testing::Message() << "round " << round << " flags " << flags);
        Exercise(pattern, flags, text);
        // An ASSERT in Exercise returns only from Exercise, so the failure is detected here to
        // print the pattern and text and to stop.
        if (HasFatalFailure()) {
            ADD_FAILURE() << "pattern bytes: " << testing::PrintToString(pattern)
                          << " text: " << testing::PrintToString(text);
            return;
        }
    }
}

TEST(MalformedPatterns, EveryTruncationOfAFullPattern) {
    // Every prefix of patterns that use every construct stops somewhere inside one.
    const std::string full[] = {
        "(?<year>\\d{2,4})-(?'m'[[:digit:]]{1,2}+)(?(year)x|y)(?R<m>)\\k<year>\\g'm'(?i:ab)*?",
        "(?P<a>[^\\]a-c\\x41-\\u0044])(?(?=a)(?>a+)|(?<=b)(?<!c))(?1)(?R)?\\Qa(b\\E\\LX\\E$",
        "(?#c)(?imsg-imsg)\\A\\Z\\z\\b\\B\\G\\w\\W\\s\\S\\d\\D[\\w\\s.-]{,}{3}\\e\\a\\f\\n\\r\\t"};
    for (const std::string& pattern : full) {
        for (size_t length = 0; length <= pattern.size(); ++length) {
            // Every prefix, from empty to whole, is compiled with three flag sets and searched in
            // one text of letters, digits, a hyphen and a line feed.
            for (int flags : {0, BACKWARD | CASELESS, FREE_SPACING | LINE_ANCHORS | DOT_ALL}) {
                SCOPED_TRACE(pattern.substr(0, length));
                Exercise(pattern.substr(0, length), flags, "ab12-3x\nyab");
            }
        }
    }
}

}  // namespace
