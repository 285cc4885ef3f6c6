/*
 * Checks a regular expression pattern for two kinds of findings: places this engine reads as
 * malformed, and constructs that Perl or PCRE2 read differently from this engine. Scanner works in
 * four fixed steps. It lexes the whole pattern into tokens, each marked as syntax (control) or as
 * a character, and ends the list with a sentinel token. It then counts the unnamed groups, runs a
 * recursive-descent parse that records findings and references, and finally checks those
 * references against the groups found. FindPatternFindings orders the findings by position, and
 * HasMalformedFinding and DescribeFinding read the resulting list.
 */
#include "regex/pattern_findings.h"

#include <algorithm>
#include <cstring>

#include "regex/compiler/char_tests.h"
#include "regex/compiler/pattern_compiler.h"
#include "regex/nodes/posix_node.h"
#include "regex/regex.h"

namespace {

using pattern_chars::IsDigit;
using pattern_chars::IsSpace;

/// One token as the engine's lexer makes it (see regex/compiler/lexer.cpp), with its place.
struct Token {
    // The character the token stands for; for control tokens, the syntax character or escape
    // letter, with '\0' for the end sentinel.
    char ch = 0;
    // True when the token is syntax rather than a literal character, so a literal `(` and a
    // group-opening `(` differ only here.
    bool control = false;
    // Byte offset in the pattern where the token's text starts, and the number of bytes it covers
    // (2 for `\d`, 0 for the sentinel).
    int position = 0;
    int length = 0;

    // Only control tokens match, so an escaped or quoted character never passes for syntax.
    bool Is(char c) const { return control && ch == c; }
    // The sentinel that Lex appends; every parser loop stops on it, and Next never moves past it.
    bool End() const { return control && ch == '\0'; }
};

/// Escape letters the engine gives no meaning of its own: they stand for the letter. Perl and
/// PCRE2 give many of them one, and PCRE2 refuses the rest.
struct ForeignEscape {
    // The escape letter and the phrase that says what Perl and PCRE2 make of it, used in the
    // finding's problem text.
    char letter;
    const char* elsewhere;
};
// Searched linearly by LexEscape's default case before the generic unknown-letter check, so these
// letters get the more specific message.
constexpr ForeignEscape kForeignEscapes[] = {
    {'h', "horizontal white space"},
    {'H', "anything but horizontal white space"},
    {'v', "vertical white space"},
    {'V', "anything but vertical white space"},
    {'K', "the start of what is kept"},
    {'R', "any line break"},
    {'X', "an extended grapheme"},
    {'N', "anything but a line feed"},
    {'p', "a Unicode property"},
    {'P', "anything but a Unicode property"},
    {'c', "a control character"},
    {'o', "an octal character code"},
    {'C', "one code unit"},
    {'l', "the next letter in lower case"},
    {'F', "case folding"},
};

// A single-use scanner over one pattern. Lex sets lexPos_ and tokens_, and the parser moves index_
// over those tokens. Neither is reset, so each Scanner supports one Run.
class Scanner {
public:
    // pattern_ is a string_view, so the caller's text must outlive the Scanner.
    Scanner(std::string_view pattern, int flags) : pattern_(pattern), flags_(flags) {}

    // Order matters. CountGroups must finish before parsing, because ParseNamedGroup compares the
    // total unnamed count with those opened so far. CheckReferences must come after parsing,
    // because references may point at groups that open later.
    std::vector<PatternFinding> Run() {
        Lex();
        CountGroups();
        ParseAlternation(0);
        // The loop runs at most once. Only the first stray `)` is reported, because parsing stops
        // there.
        while (!At().End()) {
            // A `)` that closes no group ends the pattern for the engine.
            Add(FindingKind::Malformed, At().position, "this ) closes no group",
                "the pattern ends here; what follows is ignored");
            break;
        }
        CheckReferences();
        // findings_ is moved out, which leaves the Scanner's list empty.
        return std::move(findings_);
    }

private:
    // Returns '\0' outside the pattern, so lookahead such as lexPos_ + 2 near the end needs no
    // separate bounds check.
    char PatternAt(int at) const {
        return at >= 0 && at < static_cast<int>(pattern_.size()) ? pattern_[at] : '\0';
    }
    int Size() const { return static_cast<int>(pattern_.size()); }

    // Findings are appended in discovery order: lexer findings for the whole pattern come first,
    // then parser findings.
    void Add(FindingKind kind, int position, std::string problem, std::string reading) {
        findings_.push_back({kind, position, std::move(problem), std::move(reading)});
    }

    // ---- the lexer, as the engine's: control tokens are syntax, literal tokens characters.

    void Emit(char ch, bool control, int length) {
        // The token takes the current lexPos_ as its position before the cursor advances by
        // `length`. Every emitted token is therefore contiguous with the text it consumed.
        tokens_.push_back({ch, control, lexPos_, length});
        lexPos_ += length;
    }
    // `back` counts from the end: 1 is the last token emitted, 2 the one before it.
    bool LastIs(std::size_t back, char c) const {
        return tokens_.size() >= back && tokens_[tokens_.size() - back].Is(c);
    }

    // `at` must point at the `:` that follows a `[`. An optional `^` is allowed, then a table name
    // that is directly followed by `]`. A match only counts when that `]` lies inside the pattern.
    bool NamedClassAt(int at) const {
        if (PatternAt(at) != ':') {
            return false;
        }
        int nameStart = at + 1;
        if (PatternAt(nameStart) == '^') {
            nameStart += 1;
        }
        for (const CPosixNode::ClassEntry& entry : CPosixNode::kClassTable) {
            const int end = nameStart + entry.length;
            if (end >= Size() || PatternAt(end) != ']') {
                continue;
            }
            if (pattern_.substr(static_cast<std::size_t>(nameStart),
                                static_cast<std::size_t>(entry.length)) ==
                std::string_view(entry.name, static_cast<std::size_t>(entry.length))) {
                return true;
            }
        }
        return false;
    }

    // Turns the pattern into tokens the way the engine does. Whether a character is control
    // depends on whether it is inside a set (classDepth_ > 0), inside a `\Q` run (`literal`), and
    // on the free-spacing flag.
    void Lex() {
        const bool freeSpacing = (flags_ & FREE_SPACING) != 0;
        bool literal = false;
        while (lexPos_ < Size()) {
            const char c = PatternAt(lexPos_);
            // Inside `\Q`, every character is a literal token until `\E`. The `\E` itself emits
            // nothing, and an unterminated run keeps going to the end.
            if (literal) {
                if (c == '\\' && PatternAt(lexPos_ + 1) == 'E') {
                    literal = false;
                    lexPos_ += 2;
                } else {
                    Emit(c, false, 1);
                }
                continue;
            }
            const bool inClass = classDepth_ > 0;
            switch (c) {
                case '\t':
                case '\n':
                case '\v':
                case '\f':
                case '\r':
                case ' ':
                    // Under free spacing, white space is dropped wherever it appears outside a
                    // `\Q` run, including inside sets. Otherwise it is an ordinary character.
                    if (freeSpacing) {
                        lexPos_ += 1;
                    } else {
                        Emit(c, false, 1);
                    }
                    break;
                case '#':
                    // A free-spacing comment runs to the next line break. The break itself stays
                    // and is then skipped as white space.
                    if (freeSpacing) {
                        while (lexPos_ < Size() && PatternAt(lexPos_) != '\n' &&
                               PatternAt(lexPos_) != '\r') {
                            lexPos_ += 1;
                        }
                    } else {
                        Emit(c, false, 1);
                    }
                    break;
                case '(':
                    // `(?#` starts a comment before the set check, so it is removed even inside a
                    // set. Without a closing `)` the rest of the pattern is swallowed, with one
                    // finding at its start.
                    if (PatternAt(lexPos_ + 1) == '?' && PatternAt(lexPos_ + 2) == '#') {
                        const int start = lexPos_;
                        int end = lexPos_ + 3;
                        while (end < Size() && PatternAt(end) != ')') {
                            end += 1;
                        }
                        if (end >= Size()) {
                            Add(FindingKind::Malformed, start, "the comment (?# is not closed",
                                "the comment runs to the end of the pattern");
                        }
                        lexPos_ = end < Size() ? end + 1 : Size();
                        break;
                    }
                    Emit(c, !inClass, 1);
                    break;
                case '$':
                case ')':
                case '*':
                case '+':
                case '.':
                case '?':
                case '{':
                case '}':
                case '|':
                    Emit(c, !inClass, 1);
                    break;
                case '-':
                    // A hyphen is syntax only inside a set, where it can form a range.
                    Emit(c, inClass, 1);
                    break;
                case ':':
                    // A colon is syntax only right after a control `[` that begins a named class
                    // such as `[:name:]`. ParseSet relies on this to spot named classes.
                    Emit(c, LastIs(1, '[') && NamedClassAt(lexPos_), 1);
                    break;
                case '[':
                    // Outside a set, `[` opens one. Inside a set, it nests only as the start of a
                    // named class; otherwise it is a member character.
                    if (!inClass || (PatternAt(lexPos_ + 1) == ':' && NamedClassAt(lexPos_ + 1))) {
                        classDepth_ += 1;
                        Emit(c, true, 1);
                    } else {
                        Emit(c, false, 1);
                    }
                    break;
                case ']':
                    // `]` is a control token only while a set is open, and it lowers the depth. A
                    // `]` outside any set is a plain character.
                    if (inClass) {
                        classDepth_ -= 1;
                    }
                    Emit(c, inClass, 1);
                    break;
                case '^':
                    // `^` is syntax outside sets (an anchor), right after a set's `[` (negation),
                    // or after `[:` (a negated named class). Elsewhere inside a set it is a
                    // member.
                    Emit(c, !inClass || LastIs(1, '[') || (LastIs(1, ':') && LastIs(2, '[')), 1);
                    break;
                case '\\':
                    literal = LexEscape(inClass);
                    break;
                default:
                    Emit(c, false, 1);
                    break;
            }
        }
        tokens_.push_back({'\0', true, Size(), 0});
    }

    /// Lexes one escape; true when it starts a quoted run.
    bool LexEscape(bool inClass) {
        const int start = lexPos_;
        // A backslash as the last byte becomes a literal backslash and is reported as malformed.
        if (lexPos_ + 1 >= Size()) {
            Add(FindingKind::Malformed, start, "the pattern ends with a lone backslash",
                "a backslash character");
            Emit('\\', false, 1);
            return false;
        }
        const char c = PatternAt(lexPos_ + 1);
        // A digit after a backslash yields a one-byte control `\\` token. The digits stay as
        // separate literal tokens for ParseBackref to gather, for example `\12` becomes `\\`, `1`,
        // `2`.
        if (IsDigit(c)) {
            Emit('\\', true, 1);
            return false;
        }
        switch (c) {
            case 'A':
            case 'B':
            case 'D':
            case 'S':
            case 'W':
            case 'Z':
            case 'd':
            // `g` and `k` become control tokens so that ParseAtom sends them to ParseBackref.
            case 'g':
            case 'k':
            case 's':
            case 'w':
            case 'z':
                Emit(c, true, 2);
                return false;
            case 'b':
                // `\b` is a word boundary outside a set. Inside a set it is the backspace
                // character.
                Emit(inClass ? '\b' : 'b', !inClass, 2);
                return false;
            case 'G':
                // Inside a set, `\G` is consumed without a token, so the set does not contain it.
                if (inClass) {
                    Add(FindingKind::ReadDifferently, start, "\\G inside a set",
                        "it is dropped: the set does not hold it");
                    lexPos_ += 2;
                } else {
                    if ((flags_ & SEARCH_ANCHOR) == 0) {
                        Add(FindingKind::ReadDifferently, start,
                            "\\G is where the last match ended in Perl and PCRE2",
                            "it matches everywhere: the rule searches without that anchor");
                    }
                    Emit('G', true, 2);
                }
                return false;
            case 'Q':
                // Starts a quoted run. The two escape bytes emit nothing.
                lexPos_ += 2;
                return true;
            case 'L':
            case 'U':
                Add(FindingKind::ReadDifferently, start, std::string("PCRE2 refuses \\") + c,
                    std::string("the text up to \\E in ") + (c == 'L' ? "lower" : "upper") +
                        " case, taken literally");
                lexPos_ += 2;
                return true;
            case 'E':
                // A `\E` outside any quoted run is dropped silently.
                lexPos_ += 2;
                return false;
            case 'u':
                Add(FindingKind::ReadDifferently, start,
                    "Perl reads \\u as: the next letter in upper case; PCRE2 refuses it",
                    "\\uHHHH is the character with that code (its low byte)");
                return LexHex(4);
            case 'x':
                return LexHex(2);
            case 'a':
            case 'e':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                Emit(c, false, 2);
                return false;
            default:
                for (const ForeignEscape& foreign : kForeignEscapes) {
                    if (foreign.letter == c) {
                        Add(FindingKind::ReadDifferently, start,
                            std::string("\\") + c + " is " + foreign.elsewhere +
                                " in Perl and PCRE2",
                            std::string("the letter ") + c);
                        Emit(c, false, 2);
                        return false;
                    }
                }
                // Non-letters such as `\.` or `\[` fall through silently as the escaped character
                // itself. Only unknown letters are reported.
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                    Add(FindingKind::ReadDifferently, start,
                        std::string("PCRE2 refuses the unknown escape \\") + c,
                        std::string("the letter ") + c);
                }
                Emit(c, false, 2);
                return false;
        }
    }

    bool LexHex(int maxDigits) {
        const int start = lexPos_;
        if (PatternAt(lexPos_ + 2) == '{' && lexPos_ + 2 < Size()) {
            unsigned value = 0;
            int at = lexPos_ + 3;
            // At most eight hex digits are added up, and the value stops at the first non-hex
            // character. `at` then marks where the digits ended.
            for (int digits = 0; digits < 8 && at < Size(); ++digits, ++at) {
                const int digit = pattern_chars::HexValue(PatternAt(at));
                if (digit < 0) {
                    break;
                }
                value = value * 16 + static_cast<unsigned>(digit);
            }
            // Finds the closing brace separately. If it is not where the digits stopped, the
            // braces held other characters, or more than eight digits.
            int end = lexPos_ + 3;
            while (end < Size() && PatternAt(end) != '}') {
                end += 1;
            }
            if (end >= Size()) {
                Add(FindingKind::Malformed, start,
                    "the braces of this character code are not closed",
                    "the code runs to the end of the pattern");
            } else if (at != end) {
                Add(FindingKind::Malformed, start,
                    "the braces of this character code hold more than hexadecimal digits",
                    "the digits before the first other character give the code");
            }
            if (value > 0xFF) {
                Add(FindingKind::ReadDifferently, start,
                    "Perl and PCRE2 read a code above FF as one character", "its low byte only");
            }
            end = end < Size() ? end + 1 : Size();
            // Only the low byte is kept. For example, `\x{141}` gives 0x141, reported as above FF,
            // and emits 0x41. The token covers everything through the `}`.
            Emit(static_cast<char>(value & 0xFF), false, end - lexPos_);
            return false;
        }
        int digits = 0;
        // Without braces, zero digits are allowed: `\xZ` consumes only `\x`, and the Z becomes its
        // own token.
        while (digits < maxDigits && lexPos_ + 2 + digits < Size() &&
               pattern_chars::HexValue(PatternAt(lexPos_ + 2 + digits)) >= 0) {
            digits += 1;
        }
        Emit('x', false, 2 + digits);  // the character itself does not matter to the findings
        return false;
    }

    // ---- the groups, counted before the references are checked.

    void CountGroups() {
        // Counts every control `(` whose next token is not a control `?`. This includes `(*`
        // groups, but not `(?#` comments, which the lexer already removed. The sentinel guarantees
        // i + 1 stays inside the list.
        for (std::size_t i = 0; i + 1 < tokens_.size(); ++i) {
            if (!tokens_[i].Is('(')) {
                continue;
            }
            if (!tokens_[i + 1].Is('?')) {
                unnamedGroups_ += 1;
            }
        }
    }

    // ---- the parser, as the engine's recursive descent (regex/compiler/grammar.cpp).

    const Token& At() const { return tokens_[index_]; }
    // Clamps to the sentinel, so lookahead past the end reads as the end token.
    const Token& Ahead(std::size_t n) const {
        return tokens_[std::min(index_ + n, tokens_.size() - 1)];
    }
    // Stays on the sentinel once it is reached. Loops that advance must therefore test End to
    // finish.
    void Next() {
        if (index_ + 1 < tokens_.size()) {
            index_ += 1;
        }
    }
    static bool EndsSequence(const Token& token) {
        return token.End() || token.Is('|') || token.Is(')');
    }
    static bool IsQuantifier(const Token& token) {
        return token.control &&
               (token.ch == '*' || token.ch == '+' || token.ch == '?' || token.ch == '{');
    }

    // Mirrors the engine's grammar: an alternation is sequences separated by control `|` tokens.
    void ParseAlternation(int depth) {
        ParseSequence(depth);
        while (At().Is('|')) {
            Next();
            ParseSequence(depth);
        }
    }

    void ParseSequence(int depth) {
        while (!EndsSequence(At())) {
            // A quantifier with no atom before it is reported and skipped as a plain character.
            // This includes a quantifier after bare inline flags, because ParseAtom returns false
            // for those.
            if (IsQuantifier(At())) {
                Add(FindingKind::Malformed, At().position,
                    std::string("the quantifier ") + At().ch + " has nothing to repeat",
                    std::string("the character ") + At().ch);
                Next();
                continue;
            }
            const bool repeatable = ParseAtom(depth);
            if (repeatable && IsQuantifier(At())) {
                ParseQuantifier();
            }
        }
    }

    /// Reads one atom; true when a quantifier after it repeats it.
    bool ParseAtom(int depth) {
        const Token token = At();
        if (!token.control) {
            Next();
            return true;
        }
        switch (token.ch) {
            case '(':
                return ParseGroup(depth);
            case '[':
                ParseSet();
                return true;
            case '\\':
            case 'k':
            case 'g':
                ParseBackref();
                return true;
            default:
                // Classes, anchors, and control characters that start no construct.
                Next();
                return true;
        }
    }

    // Reports at the opening token's position and consumes nothing. Whatever stopped the inner
    // parse is left for the caller.
    void ExpectClose(const Token& open, const char* what) {
        if (At().Is(')')) {
            Next();
            return;
        }
        Add(FindingKind::Malformed, open.position, std::string(what) + " is not closed",
            "the end of the pattern closes it");
    }

    // Starts on the control `(`. It branches on the token after `(?` and returns false only for
    // bare inline flags, which a quantifier cannot repeat.
    bool ParseGroup(int depth) {
        const Token open = At();
        // Past the nesting limit, only the `(` is consumed and treated as a character. Its
        // contents are parsed at the current level.
        if (depth >= kMaxGroupNesting) {
            Add(FindingKind::Malformed, open.position, "groups are nested too deeply here",
                "the character (");
            Next();
            return true;
        }
        Next();
        if (At().Is('*')) {
            Add(FindingKind::ReadDifferently, open.position,
                "(*...) is a backtracking verb or option in Perl and PCRE2",
                "a group whose text starts with a literal *");
            // Without this step, the `*` would be reported as a quantifier with nothing to repeat.
            Next();  // the * is a character there, not a quantifier
        }
        if (!At().Is('?')) {
            ParseAlternation(depth + 1);
            ExpectClose(open, "the group");
            return true;
        }
        Next();
        const Token kind = At();
        // Compares `ch` whatever the token kind, because `=`, `!`, `<` and letters after `(?` are
        // usually literal tokens.
        switch (kind.ch) {
            case '=':
            case '!':
                Next();
                ParseAlternation(depth + 1);
                ExpectClose(open, "the look-ahead");
                return true;
            case '<':
                // `(?<=` and `(?<!` are look-behinds. Any other `(?<` is a named group.
                if (Ahead(1).ch == '=' || Ahead(1).ch == '!') {
                    Next();
                    Next();
                    ParseAlternation(depth + 1);
                    ExpectClose(open, "the look-behind");
                    return true;
                }
                ParseNamedGroup(open, depth);
                return true;
            case '\'':
            case 'P':
                ParseNamedGroup(open, depth);
                return true;
            case '>':
                Next();
                ParseAlternation(depth + 1);
                ExpectClose(open, "the atomic group");
                return true;
            case '(':
                ParseConditional(open, depth);
                return true;
            case 'R':
                SkipToClose(open, "the recursion");
                return true;
            case '|':
                Add(FindingKind::ReadDifferently, open.position,
                    "(?|...) resets the group numbers of each alternative in Perl and PCRE2",
                    "inline flags that set nothing, with the alternatives after them");
                // Makes ParseInlineFlags skip the per-character flag findings for everything up to
                // its stop, since this finding covers them. ParseInlineFlags then clears the flag.
                quietFlags_ = true;
                return ParseInlineFlags(open, depth);
            case '&':
                Add(FindingKind::ReadDifferently, open.position,
                    "(?&name) calls the named group in Perl and PCRE2",
                    "inline flags that set nothing: it matches the empty text");
                SkipToClose(open, "the group");
                return true;
            default:
                break;
        }
        // Skips literal white-space tokens so that `(? 1)` is read like `(?1)`, a numbered call
        // that is skipped to its `)`.
        std::size_t look = index_;
        while (look < tokens_.size() && IsSpace(tokens_[look].ch) && !tokens_[look].control) {
            ++look;
        }
        if (look < tokens_.size() && IsDigit(tokens_[look].ch) && !tokens_[look].control) {
            SkipToClose(open, "the call");
            return true;
        }
        return ParseInlineFlags(open, depth);
    }

    void SkipToClose(const Token& open, const char* what) {
        // Stops at any `)`, literal or control, then checks that it is a real close.
        while (!At().End() && At().ch != ')') {
            Next();
        }
        ExpectClose(open, what);
    }

    // Reads flag characters until `:`, `)` or a control `(`. Only `i`, `m`, `s` and `-` pass
    // without a finding.
    bool ParseInlineFlags(const Token& open, int depth) {
        while (!At().End() && At().ch != ':' && At().ch != ')' && !At().Is('(')) {
            const char c = At().ch;
            if (quietFlags_) {
                // What follows (?| was said once already.
            } else if (c == 'x' || c == 'X') {
                Add(FindingKind::ReadDifferently, At().position,
                    "(?x) turns on free spacing in Perl and PCRE2",
                    "it changes nothing: free spacing is a rule's flag (x) only");
            } else if (c == 'g' || c == 'G') {
                Add(FindingKind::ReadDifferently, At().position,
                    "Perl and PCRE2 refuse the inline flag g",
                    "\\G anchors at the search's start from here on");
            } else if (c == 'I' || c == 'M' || c == 'S') {
                Add(FindingKind::ReadDifferently, At().position,
                    std::string("Perl and PCRE2 refuse the upper-case inline flag ") + c,
                    std::string("the flag ") + static_cast<char>(c - 'A' + 'a'));
            } else if (c != 'i' && c != 'm' && c != 's' && c != '-') {
                // Letters Perl accepts as flags are only a difference in reading. Any other
                // character is malformed.
                const bool perlKnows = std::strchr("nadlup^", c) != nullptr;
                Add(perlKnows ? FindingKind::ReadDifferently : FindingKind::Malformed,
                    At().position,
                    std::string("\"") + c + "\" is no inline flag" +
                        (perlKnows ? " here (Perl knows it)" : ""),
                    "it counts for nothing");
            }
            Next();
        }
        // Clears the quiet state before any nested parse, so inner inline flags are reported
        // again.
        const bool quiet = quietFlags_;
        quietFlags_ = false;
        if (At().ch == ':') {
            Next();
            ParseAlternation(depth + 1);
            ExpectClose(open, "the group");
            return true;
        }
        if (At().Is('(')) {
            if (!quiet) {
                Add(FindingKind::ReadDifferently, At().position,
                    "Perl and PCRE2 refuse a group right after inline flags without a colon",
                    "the flags with a colon: (?i(ab)) is (?i:(ab))");
            }
            ParseAlternation(depth + 1);
            ExpectClose(open, "the group");
            return true;
        }
        // Bare flags such as `(?i)` take effect without a group. Returning false keeps a following
        // quantifier from attaching to them.
        ExpectClose(open, "the inline flags");
        return false;
    }

    /// Reads a name up to `delimiter`; false when the pattern ended first.
    bool ReadName(char delimiter, std::string& name) {
        // Each token adds its single `ch`, control or not, so a two-byte escape inside a name adds
        // only its letter. On success the delimiter is consumed.
        while (At().ch != delimiter && !At().End()) {
            name += At().ch;
            Next();
        }
        if (At().End()) {
            return false;
        }
        Next();
        return true;
    }

    // True only for a non-empty run of ASCII letters, digits and `_`.
    static bool IsWordName(const std::string& name) {
        if (name.empty()) {
            return false;
        }
        for (const char c : name) {
            if (!(IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) {
                return false;
            }
        }
        return true;
    }

    // True only for a non-empty run of digits. ParseNamedGroup and ParseBackref test this before
    // IsWordName.
    static bool IsNumber(const std::string& name) {
        if (name.empty()) {
            return false;
        }
        for (const char c : name) {
            if (!IsDigit(c)) {
                return false;
            }
        }
        return true;
    }

    // Called with At() on `<`, `'` or `P`. `(?P=` and `(?P>` are reported, and then read as a name
    // that ends at the next `>`.
    void ParseNamedGroup(const Token& open, int depth) {
        if (At().ch == 'P') {
            Next();
            if (At().ch == '=' || At().ch == '>') {
                Add(FindingKind::ReadDifferently, open.position,
                    std::string("(?P") + At().ch + "name) is a " +
                        (At().ch == '=' ? "back-reference" : "call") + " in Perl and PCRE2",
                    "a named group whose name ends at the next >");
            }
        }
        // Only a quote selects `'`. `<`, and the `=` or `>` after `P`, all select `>`. The
        // delimiter-opening token is skipped by the next step.
        const char delimiter = At().ch == '\'' ? '\'' : '>';
        Next();
        std::string name;
        if (!ReadName(delimiter, name)) {
            Add(FindingKind::Malformed, open.position,
                std::string("the group name has no closing ") + delimiter,
                "the name runs to the end of the pattern and the group matches the empty text "
                "everywhere");
            // An unterminated name stops here without parsing a body, because the pattern has
            // ended.
            return;
        }
        if (IsNumber(name)) {
            Add(FindingKind::ReadDifferently, open.position,
                "PCRE2 refuses a group name that is a number", "group " + name);
        } else if (!IsWordName(name)) {
            Add(FindingKind::Malformed, open.position, "a group name is letters, digits and _",
                "the name \"" + name + "\" as written");
        } else {
            // Only valid word names are recorded, so references to numeric or malformed names are
            // later reported as missing.
            groupNames_.push_back(name);
            // Fires when an unnamed group opens after this named one. For example, `(?<a>x)(y)`
            // gives a total of 1 and 0 before, so it is reported. `(y)(?<a>x)` gives 1 and 1, so
            // it is not.
            if (unnamedGroups_ > unnamedBefore()) {
                Add(FindingKind::ReadDifferently, open.position,
                    "Perl and PCRE2 number groups in the order they open",
                    "named groups are numbered after every unnamed group");
            }
        }
        ParseAlternation(depth + 1);
        ExpectClose(open, "the group");
    }

    /// Unnamed groups opened before the current token.
    int unnamedBefore() const {
        int count = 0;
        for (std::size_t i = 0; i + 1 < tokens_.size() && i < index_; ++i) {
            if (tokens_[i].Is('(') && !tokens_[i + 1].Is('?')) {
                count += 1;
            }
        }
        return count;
    }

    // At() is the `(` that opens the condition. A `(?` condition is a look-around group parsed by
    // ParseGroup. Any other condition, such as `(1)` or `(name)`, is parsed as an alternation with
    // its own close.
    void ParseConditional(const Token& open, int depth) {
        if (Ahead(1).Is('?')) {
            ParseGroup(depth + 1);
        } else {
            const Token conditionOpen = At();
            Next();
            ParseAlternation(depth + 1);
            ExpectClose(conditionOpen, "the condition");
        }
        ParseSequence(depth + 1);
        if (At().Is('|')) {
            const Token bar = At();
            Next();
            ParseSequence(depth + 1);
            // A third branch is reported once, and the rest of the alternatives are parsed
            // together as the second branch.
            if (At().Is('|')) {
                Add(FindingKind::ReadDifferently, bar.position,
                    "Perl and PCRE2 refuse a condition with more than two branches",
                    "the second branch holds every alternative after the first |");
                ParseAlternation(depth + 1);
            }
        }
        ExpectClose(open, "the conditional group");
    }

    void ParseSet() {
        const Token open = At();
        Next();
        // A control `:` right after the `[` means the lexer saw `[:name:]` with no outer set.
        // Everything through its `]` is consumed as one named class.
        if (At().Is(':')) {
            {
                Add(FindingKind::ReadDifferently, open.position,
                    "Perl reads [:name:] outside a set as a set of its characters; PCRE2 "
                    "refuses it",
                    "the named class itself");
            }
            while (!At().End() && !At().Is(']')) {
                Next();
            }
            Next();
            return;
        }
        if (At().Is('^')) {
            Next();
        }
        // The lexer already closed the set at this `]`, so the loop below ends at once and the set
        // is empty.
        if (At().Is(']')) {
            Add(FindingKind::ReadDifferently, open.position,
                "Perl and PCRE2 read a ] first in a set as a member",
                "the empty set, which matches nothing; the ] closes it");
        }
        while (!At().End() && !At().Is(']')) {
            const Token member = At();
            // `strchr` also matches the terminating '\0', so the `ch` test keeps the end sentinel
            // from being counted as a class escape.
            if (member.control && (std::strchr("wWsSdD", member.ch) != nullptr) &&
                member.ch != '\0') {
                Next();
                continue;
            }
            // A nested named class is skipped through its own control `]`. That `]` does not close
            // the outer set.
            if (member.Is('[') && Ahead(1).Is(':')) {
                while (!At().End() && !At().Is(']')) {
                    Next();
                }
                Next();
                continue;
            }
            // A range needs a control hyphen followed by a literal. `a-]` is not a range, because
            // the `]` is control. Bounds compare as unsigned bytes, so `z-a` (0x7A above 0x61)
            // runs backwards.
            if (Ahead(1).Is('-') && !Ahead(2).control) {
                const auto low = static_cast<unsigned char>(member.ch);
                const auto high = static_cast<unsigned char>(Ahead(2).ch);
                if (low > high) {
                    Add(FindingKind::Malformed, member.position, "the range runs backwards",
                        "a range that matches nothing");
                }
                Next();
                Next();
                Next();
                continue;
            }
            Next();
        }
        // An unclosed set is reported, and the end token is left in place.
        if (At().End()) {
            Add(FindingKind::Malformed, open.position, "the set [ is not closed",
                "the set holds every character to the end of the pattern");
            return;
        }
        Next();
    }

    // At() is a control `\\` (followed by digits), `k` or `g`. Only `k` and `g` accept the
    // bracketed name forms.
    void ParseBackref() {
        const Token escape = At();
        Next();
        if (escape.ch != '\\' && (At().ch == '<' || At().ch == '\'')) {
            const char delimiter = At().ch == '<' ? '>' : '\'';
            Next();
            std::string name;
            if (!ReadName(delimiter, name)) {
                Add(FindingKind::Malformed, escape.position,
                    std::string("the reference's name has no closing ") + delimiter,
                    "the name runs to the end of the pattern");
                return;
            }
            if (IsNumber(name)) {
                // Only the first nine digits are parsed, which always fits an int:
                // `\k<1234567890>` records group 123456789.
                references_.push_back({escape.position, std::stoi(name.substr(0, 9)), {}});
            } else {
                references_.push_back({escape.position, -1, name});
            }
            return;
        }
        if (escape.ch == 'g' && At().Is('{')) {
            Add(FindingKind::ReadDifferently, escape.position,
                "\\g{...} is a back-reference in Perl and PCRE2",
                "\\g refers to the whole match and the braces are its count");
            // Returns without consuming the braces. ParseAtom reports the reference as repeatable,
            // so ParseSequence then reads `{...}` as a count.
            return;
        }
        if (escape.ch == 'g' && !At().control && (At().ch == '-' || At().ch == '+')) {
            Add(FindingKind::ReadDifferently, escape.position,
                "\\g-1 and \\g+1 are relative references in Perl and PCRE2",
                "\\g refers to the whole match, then the characters follow");
            return;
        }
        int number = 0;
        int digits = 0;
        std::string written;
        // Reads up to three digits, and only while each one directly follows the previous token.
        // `\1234` refers to group 123 and leaves `4` as a character. Under free spacing, `\1 2`
        // reads only group 1.
        while (digits < 3 && !At().control && IsDigit(At().ch) && At().position == PreviousEnd()) {
            number = number * 10 + (At().ch - '0');
            written += At().ch;
            ++digits;
            Next();
        }
        // Only `\k` and `\g` can reach this point, since the lexer emits a control `\\` only when
        // a digit follows it.
        if (digits == 0) {
            Add(FindingKind::Malformed, escape.position,
                std::string("\\") + escape.ch + " has no group after it",
                "a reference to the whole match, which fails inside it");
            return;
        }
        // A digit reference starting with 0 is not recorded, so CheckReferences never tests it.
        if (escape.ch == '\\' && written[0] == '0') {
            Add(FindingKind::ReadDifferently, escape.position,
                "Perl and PCRE2 read \\0 as an octal character code",
                "a back-reference to group " + std::to_string(number));
            return;
        }
        references_.push_back({escape.position, number, {}});
    }

    // Valid only after at least one Next, so index_ is never 0 here.
    int PreviousEnd() const {
        const Token& previous = tokens_[index_ - 1];
        return previous.position + previous.length;
    }

    // Consumes one quantifier and an optional lazy `?` or possessive `+`. A further quantifier is
    // reported and consumed as a character, so `a**` and `a*?+` each give one finding.
    void ParseQuantifier() {
        const Token quantifier = At();
        if (quantifier.ch == '{') {
            ParseCount();
        } else {
            Next();
        }
        if (At().Is('?') || At().Is('+')) {
            Next();
        }
        if (IsQuantifier(At())) {
            Add(FindingKind::Malformed, At().position,
                std::string("the quantifier ") + At().ch + " follows another one",
                std::string("the character ") + At().ch);
            Next();
        }
    }

    void ParseCount() {
        const Token open = At();
        Next();
        std::string content;
        // Collects the characters of every token up to the control `}`. If that `}` is missing,
        // the count runs to the end, and Next stays on the sentinel.
        while (!At().End() && !At().Is('}')) {
            content += At().ch;
            Next();
        }
        const bool closed = At().Is('}');
        Next();
        // As the engine reads it: blanks, at most three digits, blanks; then a comma and the same.
        std::size_t at = 0;
        // Only the first three digits enter `value`, but `digitCount` counts them all. For
        // example, `{ 12 , 3456 }` gives 12 and 345, reads as `{12,345}`, and is reported for its
        // four-digit maximum.
        const auto number = [&content, &at](int& value, int& digitCount) {
            while (at < content.size() && IsSpace(content[at])) {
                ++at;
            }
            value = 0;
            digitCount = 0;
            while (at < content.size() && IsDigit(content[at])) {
                if (digitCount < 3) {
                    value = value * 10 + (content[at] - '0');
                }
                ++digitCount;
                ++at;
            }
            while (at < content.size() && IsSpace(content[at])) {
                ++at;
            }
            return digitCount > 0;
        };
        int minimum = 0;
        int minimumDigits = 0;
        // `{}` and `{,3}` have no minimum and get only this finding, so closure is not checked for
        // them.
        if (!number(minimum, minimumDigits)) {
            Add(FindingKind::Malformed, open.position, "the braces hold no count",
                "a count of {0}: the item before them is dropped");
            return;
        }
        std::string reading = "{" + std::to_string(minimum);
        int maximum = minimum;
        int maximumDigits = 0;
        bool unbounded = false;
        if (at < content.size() && content[at] == ',') {
            ++at;
            if (!number(maximum, maximumDigits)) {
                // A comma with no number after it, as in `{2,}`, means there is no maximum.
                unbounded = true;
            }
            reading += unbounded ? "," : "," + std::to_string(maximum);
        }
        reading += "}";
        if (minimumDigits > 3 || maximumDigits > 3) {
            Add(FindingKind::Malformed, open.position, "a count has more than three digits",
                "only its first three digits count: " + reading);
        }
        if (!closed) {
            Add(FindingKind::Malformed, open.position, "the count's braces are not closed",
                "the count runs to the end of the pattern and reads as " + reading);
            return;
        }
        // Trailing characters such as `{2x}` are reported only when no too-long count was already
        // reported.
        if (at < content.size() && minimumDigits <= 3 && maximumDigits <= 3) {
            Add(FindingKind::Malformed, open.position, "the braces hold more than a count",
                "the count " + reading);
            return;
        }
        // `{5,2}` reads as exactly `{5}`.
        if (!unbounded && maximum < minimum) {
            Add(FindingKind::Malformed, open.position, "the count's maximum is below its minimum",
                "exactly {" + std::to_string(minimum) + "}");
        }
    }

    // A reference found while parsing: `number` is -1 for a named reference, and `name` is empty
    // for a numbered one.
    struct Reference {
        int position;
        int number;
        std::string name;
    };

    // Numbered references are checked against the total of unnamed groups plus validly named
    // groups. Named references are matched to group names ignoring case.
    void CheckReferences() {
        const int groups = unnamedGroups_ + static_cast<int>(groupNames_.size());
        for (const Reference& reference : references_) {
            if (reference.name.empty()) {
                if (reference.number > groups) {
                    Add(FindingKind::Malformed, reference.position,
                        "the pattern has no group " + std::to_string(reference.number),
                        "a reference that never matches");
                }
                continue;
            }
            bool found = false;
            for (const std::string& name : groupNames_) {
                found = found || EqualIgnoringCase(name, reference.name);
            }
            if (!found) {
                Add(FindingKind::Malformed, reference.position,
                    "no group is named \"" + reference.name + "\"",
                    "a reference that never matches");
            }
        }
    }

    // Compares each pair of characters after pattern_chars::ToLower, so sizes must be equal first.
    static bool EqualIgnoringCase(const std::string& a, const std::string& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (pattern_chars::ToLower(a[i]) != pattern_chars::ToLower(b[i])) {
                return false;
            }
        }
        return true;
    }

    std::string_view pattern_;
    int flags_;
    // Lexer cursor into pattern_, used by Emit to set token positions.
    int lexPos_ = 0;
    // Number of open sets while lexing; it decides whether most characters are syntax.
    int classDepth_ = 0;
    // Tokens produced by Lex; after Lex, the list always ends with the sentinel.
    std::vector<Token> tokens_;
    // Parser cursor into tokens_; it always points at a valid token.
    std::size_t index_ = 0;
    // Set by CountGroups before parsing; ParseNamedGroup and CheckReferences read it.
    int unnamedGroups_ = 0;
    // Valid group names in the order their groups open.
    std::vector<std::string> groupNames_;
    // References are stored until the parse ends, because a reference may come before the group it
    // names.
    std::vector<Reference> references_;
    std::vector<PatternFinding> findings_;
    /// The characters of the inline flags being read were reported as a whole.
    bool quietFlags_ = false;
};

}  // namespace

std::vector<PatternFinding> FindPatternFindings(std::string_view pattern, int flags) {
    // An empty pattern yields no findings without building a Scanner.
    if (pattern.empty()) {
        return {};
    }
    std::vector<PatternFinding> findings = Scanner(pattern, flags).Run();
    // A stable sort keeps the discovery order for findings at the same position. Without it, lexer
    // findings would still all come before parser findings.
    std::stable_sort(
        findings.begin(), findings.end(),
        [](const PatternFinding& a, const PatternFinding& b) { return a.position < b.position; });
    return findings;
}

// True when any finding is Malformed; an empty list gives false.
bool HasMalformedFinding(const std::vector<PatternFinding>& findings) {
    for (const PatternFinding& finding : findings) {
        if (finding.kind == FindingKind::Malformed) {
            return true;
        }
    }
    return false;
}

// Positions are zero-based, so position 0 prints as column 1. The reading is phrased differently
// for malformed findings and for differences from Perl and PCRE2.
std::string DescribeFinding(const PatternFinding& finding) {
    return "column " + std::to_string(finding.position + 1) + ": " + finding.problem +
           (finding.kind == FindingKind::Malformed ? " (read as: " : " (read here as: ") +
           finding.reading + ")";
}
