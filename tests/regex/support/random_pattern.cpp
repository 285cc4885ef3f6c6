// The random pattern grammar: alternations of sequences of quantified atoms, where an atom is
// a literal, an escape, a set or class, an anchor, a back-reference, a call, a flag switch, a
// comment, a quoted run or (while depth is left) a group of any kind around a new
// alternation. A few atoms are malformed on purpose.

#include "tests/regex/support/random_pattern.h"

#include <initializer_list>
#include <string_view>

#include "regex/regex.h"

namespace regex_test {
namespace {

/// Group names shared by definitions and references, so that most names resolve and the
/// case-insensitive lookup is exercised ("N" finds "n").
constexpr std::string_view kNames[] = {"n", "x", "Year", "N", "none"};

// Names PosixClass puts between "[:" and ":]"; one time in twenty it uses "bogus" instead.
constexpr std::string_view kPosixNames[] = {"alnum", "alpha",  "ascii", "cntrl", "digit",
                                            "graph", "lower",  "print", "punct", "space",
                                            "upper", "xdigit", "blank"};

/// Plain characters that stand for themselves outside a set; most also occur in the texts.
constexpr std::string_view kLiteralChars = "aabbcABC019 <>\"'/-:,=_";

/// Escapes that stand for one character, the malformed hexadecimal forms included.
constexpr std::string_view kCharEscapes[] = {
    "\\(",   "\\)",     "\\.",  "\\\\", "\\[", "\\]", "\\*", "\\+", "\\?",     "\\{",
    "\\}",   "\\|",     "\\$",  "\\^",  "\\/", "\\n", "\\r", "\\t", "\\x41",   "\\x{62}",
    "\\x{}", "\\u0063", "\\x4", "\\xg", "\\e", "\\a", "\\f", "\\v", "\\u{3C}", "\\c"};

// Used as atoms on their own and as members inside bracket sets.
constexpr std::string_view kClassEscapes[] = {"\\d", "\\D", "\\w", "\\W", "\\s", "\\S"};

// Any of these may still get a quantifier from Sequence, which gives quantified anchors.
constexpr std::string_view kAnchors[] = {"^", "$", "\\A", "\\z", "\\Z", "\\b", "\\B", "\\G"};

/// Pieces that are faulty in some way; each must still compile to a fixed reading.
constexpr std::string_view kMalformed[] = {
    ")",      "(",        "[",    "(?",      "{",      "}",   "*",   "+?",
    "(?P=n)", "[:alpha]", "\\x{", "(?#open", "\\k",    "(?<", "(?(", "|)",
    "\\Qa(",  "[z-a]",    "{,2}", "(?<3>c)", "\\1234", "(?'", "[^]", "(?R<"};

// Characters RandomText draws from. Newlines and carriage returns give line anchors and DOT_ALL
// something to act on, and "(" and quotes give escapes something to match.
constexpr std::string_view kTextAlphabet = "abcABC019 <>(\"'/\n\r";

/// Draws from `random` with the shapes the grammar needs.
class Dice {
public:
    // Holds a reference, so every Dice built on one generator advances the same sequence, and one
    // seed reproduces a whole run. The generator must outlive the Dice.
    explicit Dice(std::mt19937& random) : random(random) {}

    /// A uniform number from 0 to `bound` - 1.
    int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); }
    /// True with `percent` chance in a hundred.
    bool Chance(int percent) { return Below(100) < percent; }
    // N is deduced from the array, so adding entries to a table needs no count changed here.
    template <size_t N>
    std::string_view Pick(const std::string_view (&choices)[N]) {
        return choices[Below(static_cast<int>(N))];
    }
    // initializer_list has no operator[], so the pick indexes through begin().
    std::string_view PickOf(std::initializer_list<std::string_view> choices) {
        return choices.begin()[Below(static_cast<int>(choices.size()))];
    }
    /// One character of `characters`.
    char PickChar(std::string_view characters) {
        // The string must not be empty, since Below needs a bound of at least 1.
        return characters[static_cast<size_t>(Below(static_cast<int>(characters.size())))];
    }

private:
    std::mt19937& random;
};

/// Builds one pattern; remembers how many groups it has opened so far so that most
/// back-references and calls refer to a group that exists.
class PatternGenerator {
public:
    // `out` and `groupCount` only grow, so a second Generate on one instance would append to the
    // first pattern. RandomPattern builds a fresh instance for each pattern.
    explicit PatternGenerator(std::mt19937& random) : dice(random) {}

    // maxDepth bounds group nesting: Atom opens a group only while depth > 0, and each Group
    // passes depth - 1.
    std::string Generate(int maxDepth) {
        Alternation(maxDepth);
        // A 3% chance, taken after the alternation is complete.
        if (dice.Chance(3)) {
            out += '\\';  // a trailing backslash is a literal backslash
        }
        return out;
    }

private:
    void Alternation(int depth) {
        // 70% of alternations have one branch; the rest have 2 or 3, joined by "|".
        const int branches = dice.Chance(70) ? 1 : 2 + dice.Below(2);
        for (int i = 0; i < branches; ++i) {
            if (i > 0) {
                out += '|';
            }
            Sequence(depth);
        }
    }

    void Sequence(int depth) {
        const int items = dice.Below(5);  // 0 gives an empty alternative
        for (int i = 0; i < items; ++i) {
            // 3% of items are a malformed piece instead of an atom, and it gets no quantifier.
            if (dice.Chance(3)) {
                out += dice.Pick(kMalformed);
                continue;
            }
            Atom(depth);
            // Any atom may be quantified, comments and flag switches included.
            if (dice.Chance(30)) {
                Quantifier();
            }
        }
    }

    void Atom(int depth) {
        // A 30% chance of a group while depth is left; otherwise one of twelve atom kinds, where
        // literals take 3 of 12 and the default takes only case 11.
        if (depth > 0 && dice.Chance(30)) {
            Group(depth - 1);
            return;
        }
        // Cases 0 to 2 all give a literal, so literals come out three times as often as any other
        // kind.
        switch (dice.Below(12)) {
            case 0:
            case 1:
            case 2:
                out += dice.PickChar(kLiteralChars);
                break;
            case 3:
                out += dice.Pick(kCharEscapes);
                break;
            case 4:
                out += dice.Chance(50) ? std::string_view(".") : dice.Pick(kClassEscapes);
                break;
            case 5:
                BracketSet();
                break;
            case 6:
                out += dice.Pick(kAnchors);
                break;
            case 7:
                BackReference();
                break;
            case 8:
                Call();
                break;
            case 9:
                out += "(?";
                FlagLetters();
                out += ')';
                break;
            case 10:
                Quoted();
                break;
            default:
                Comment();
                break;
        }
    }

    // Cases 0, 1, 8 and 9 all open plain capturing groups, so 4 in 10 capture. Only these raise
    // groupCount; named groups do not.
    void Group(int depth) {
        switch (dice.Below(10)) {
            case 0:
            case 1:
                out += '(';
                ++groupCount;
                break;
            case 2:
                out += "(?:";
                break;
            case 3:
                NamedGroupOpening();
                break;
            case 4:
                out += dice.Chance(50) ? "(?>" : "(?i-s:";
                break;
            case 5:
                out += dice.PickOf({"(?=", "(?!", "(?<=", "(?<!"});
                break;
            case 6:
                // Conditional writes its own closing paren, so it returns before the shared body
                // and close below.
                Conditional(depth);
                return;
            case 7:
                out += "(?";
                FlagLetters();
                out += ':';
                break;
            default:
                out += '(';
                ++groupCount;
                break;
        }
        Alternation(depth);
        // In 3% of groups the ")" is left out, which leaves the group open to the end of the
        // pattern.
        if (dice.Chance(97)) {
            out += ')';  // otherwise the end of the pattern closes the group
        }
    }

    // Four opening syntaxes share one name pool, so a pattern may define the same name more than
    // once.
    void NamedGroupOpening() {
        const std::string_view name = dice.Pick(kNames);
        switch (dice.Below(4)) {
            case 0:
                out += "(?<" + std::string(name) + ">";
                break;
            case 1:
                out += "(?'" + std::string(name) + "'";
                break;
            case 2:
                out += "(?P<" + std::string(name) + ">";
                break;
            default:
                out += "(?P'" + std::string(name) + "'";
                break;
        }
    }

    /// `(?(condition)yes|no)` with a group number, a name, a look-around or plain text.
    void Conditional(int depth) {
        out += "(?(";
        switch (dice.Below(4)) {
            case 0:
                out += std::to_string(1 + dice.Below(3));
                out += ')';
                break;
            case 1:
                out += dice.Pick(kNames);
                out += ')';
                break;
            case 2:
                out += dice.PickOf({"?=", "?!", "?<="});
                // Depth 0 keeps the look-around condition free of nested groups.
                Sequence(0);
                out += ')';
                break;
            default:
                out += dice.PickOf({"ab", "<", "\\d"});
                out += ')';
                break;
        }
        Sequence(depth);
        if (dice.Chance(60)) {
            out += '|';
            Alternation(depth);
        }
        // Unlike Group, the conditional is always closed.
        out += ')';
    }

    // Writes 0 to 3 letters, so "(?)" and repeated or stray "-" letters occur.
    void FlagLetters() {
        const int letters = dice.Below(4);
        for (int i = 0; i < letters; ++i) {
            out += dice.PickChar("imsgx-IM");
        }
    }

    void Quantifier() {
        switch (dice.Below(8)) {
            case 0:
                out += '*';
                break;
            case 1:
                out += '+';
                break;
            case 2:
                out += '?';
                break;
            case 3:
                out += "{" + std::to_string(dice.Below(4)) + "}";
                break;
            case 4:
                out += "{" + std::to_string(dice.Below(3)) + ",}";
                break;
            case 5: {
                const int low = dice.Below(3);
                // high is low plus 0 to 2, so the bounds never come out reversed: low 2 plus 1
                // gives "{2,3}". The reversed and odd forms come only from case 6.
                out += "{" + std::to_string(low) + "," + std::to_string(low + dice.Below(3)) + "}";
                break;
            }
            case 6:
                out += dice.PickOf({"{x}", "{1000}", "{3,1}", "{ 1 , 2 }", "{}"});
                break;
            default:
                out += "{1,3}";
                break;
        }
        // A "?" suffix and a "+" suffix each come one time in four; values 0 and 3 add nothing.
        const int suffix = dice.Below(4);
        if (suffix == 1) {
            out += '?';
        } else if (suffix == 2) {
            out += '+';
        }
    }

    void BracketSet() {
        // In 10% of cases a POSIX class stands bare, outside any brackets.
        if (dice.Chance(10)) {
            PosixClass();  // a named class stands on its own as well
            return;
        }
        out += dice.Chance(25) ? "[^" : "[";
        // Writes 1 to 4 members; a quarter of sets are negated with "[^".
        const int members = 1 + dice.Below(4);
        for (int i = 0; i < members; ++i) {
            switch (dice.Below(6)) {
                case 0:
                case 1:
                    out += dice.PickChar("abcAZ09.*($|\"<-");
                    break;
                case 2:
                    // The list includes the reversed range "z-a" and a range that starts at an
                    // escaped "-".
                    out += dice.PickOf({"a-c", "A-Z", "0-9", "x-z", "\\x00-\\x1f", "z-a", "\\--/"});
                    break;
                case 3:
                    out += dice.Pick(kClassEscapes);
                    break;
                case 4:
                    out += dice.PickOf({"\\b", "\\n", "\\]", "\\\\", "\\-", "\\G"});
                    break;
                default:
                    PosixClass();
                    break;
            }
        }
        // In 3% of sets the "]" is left out.
        if (dice.Chance(97)) {
            out += ']';
        }
    }

    void PosixClass() {
        out += dice.Chance(20) ? "[:^" : "[:";
        out += dice.Chance(95) ? dice.Pick(kPosixNames) : std::string_view("bogus");
        out += ":]";
    }

    void BackReference() {
        // 85% of numbers are 1 to groupCount + 1: with two groups open that is 1 to 3, so the
        // number can exceed the groups opened by one. The rest are 0 to 12.
        const int group = dice.Chance(85) ? 1 + dice.Below(groupCount + 1) : dice.Below(13);
        const std::string name(dice.Pick(kNames));
        switch (dice.Below(6)) {
            case 0:
            case 1:
                out += "\\" + std::to_string(group);
                break;
            case 2:
                out += "\\k<" + name + ">";
                break;
            case 3:
                out += "\\k'" + name + "'";
                break;
            case 4:
                out += "\\g<" + name + ">";
                break;
            default:
                out += (dice.Chance(50) ? "\\g" : "\\k") + std::to_string(group);
                break;
        }
    }

    /// Recursion and subroutine calls in the engine's forms and in forms it reads differently.
    void Call() {
        const std::string name(dice.Pick(kNames));
        // A number from 0 to groupCount + 1, so calls to group 0 and to one group past the count
        // both occur.
        const std::string group = std::to_string(dice.Below(groupCount + 2));
        switch (dice.Below(7)) {
            case 0:
                out += "(?R)";
                break;
            case 1:
                out += "(?" + group + ")";
                break;
            case 2:
                out += "(?R" + group + ")";
                break;
            case 3:
                out += "(?R<" + name + ">)";
                break;
            case 4:
                out += "(?R'" + name + "')";
                break;
            case 5:
                out += "(?&" + name + ")";
                break;
            default:
                out += "(?P>" + name + ")";
                break;
        }
    }

    // One of "\Q", "\L" or "\U", then up to three characters that include regex metacharacters.
    void Quoted() {
        out += dice.PickOf({"\\Q", "\\L", "\\U"});
        const int length = dice.Below(4);
        for (int i = 0; i < length; ++i) {
            out += dice.PickChar("aB.(*[ ");
        }
        if (dice.Chance(90)) {
            out += "\\E";  // otherwise the rest of the pattern is quoted
        }
    }

    /// A group comment, or a `#` comment to the end of the line (a literal `#` without
    /// FREE_SPACING), or blanks that FREE_SPACING drops.
    void Comment() {
        // Case 1 ends the line with "\n", so under FREE_SPACING the comment stops there and does
        // not swallow the rest of the pattern.
        switch (dice.Below(3)) {
            case 0:
                out += "(?#note)";
                break;
            case 1:
                out += "# note\n";
                break;
            default:
                out += dice.Chance(50) ? " " : "\t";
                break;
        }
    }

    // Shares the caller's generator through Dice.
    Dice dice;
    // The pattern so far; every production appends to it.
    std::string out;
    // Counts the plain capturing groups opened so far. BackReference and Call size their numbers
    // from it, so references drawn earlier in the pattern see fewer groups.
    int groupCount = 0;
};

// Pieces for RandomReplacement, including malformed forms such as "${none", "${}", a bare "$" and
// "$z".
constexpr std::string_view kReplacementPieces[] = {
    "x",  "-",   "<b>",  "$$",   "$&",      "$`",   "$'",     "$+", "$_", "$0",  "$1",
    "$2", "$12", "$123", "${n}", "${Year}", "${1}", "${none", "$",  "$z", "$00", "${}"};

}  // namespace

std::string RandomPattern(std::mt19937& random, int maxDepth) {
    return PatternGenerator(random).Generate(maxDepth);
}

std::string RandomText(std::mt19937& random, int maxLength) {
    Dice dice(random);
    // The length is 0 to maxLength inclusive, so empty texts occur.
    const int length = dice.Below(maxLength + 1);
    std::string text;
    text.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        // 2% of bytes are NUL, which tests texts with embedded zero bytes.
        if (dice.Chance(2)) {
            text += '\0';
        } else {
            text += dice.PickChar(kTextAlphabet);
        }
    }
    return text;
}

std::string RandomReplacement(std::mt19937& random) {
    Dice dice(random);
    // Joins 0 to 4 pieces, so the replacement may be empty.
    const int pieces = dice.Below(5);
    std::string replacement;
    for (int i = 0; i < pieces; ++i) {
        replacement += dice.Pick(kReplacementPieces);
    }
    return replacement;
}

int RandomFlags(std::mt19937& random) {
    Dice dice(random);
    int flags = 0;
    // Each of the six flags is set independently with a 25% chance, so about 17.8% of calls (0.75
    // to the sixth) return 0.
    for (int flag : {DOT_ALL, LINE_ANCHORS, SEARCH_ANCHOR, CASELESS, BACKWARD, FREE_SPACING}) {
        if (dice.Chance(25)) {
            flags |= flag;
        }
    }
    return flags;
}

// Only these three fields change; every other field keeps its CWorkLimits default.
CWorkLimits SmallWorkLimits() {
    CWorkLimits limits;
    limits.attemptSteps = 100'000;
    limits.searchBaseSteps = 400'000;
    limits.searchStepsPerByte = 100;
    return limits;
}

std::string Visible(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        // Bytes below 32 and 127 become "\x" with two lowercase hex digits: "\n" (10) gives
        // "\x0a". Bytes from 128 up pass through unchanged.
        if (c < 32 || c == 127) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            // The high four bits come first, then the low four.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace regex_test
