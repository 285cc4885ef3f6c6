#pragma once

#include "regex/base/string_buffer.h"
#include "regex/compiler/pattern_token.h"

class CRegex;
class CNode;

/// Deepest nesting of groups (every construct that starts with `(`) the compiler builds. A `(`
/// that would open a group deeper than this is read as the literal character `(`; its `)` then
/// closes the enclosing group, and a `)` left over ends the pattern as usual.
///
/// Why a bound: the builders recurse once per nesting level (the group, the alternation, the
/// sequence, the repetition and the atom: about five frames), and so does matching (the group's
/// own node, an alternation, a sequence and a repetition with its helpers). Measured with
/// AddressSanitizer over several shapes of nesting (plain groups, alternations, look-around,
/// atomic groups, conditionals, repetitions), compiling and matching a graph nested N levels
/// deep takes at most about 1 KiB of stack per level, so 200 levels take about 200 KiB.
/// Recursion calls add at most `kMaxCallStackBytes` (regex/nodes/call_node.h, 3 MiB) measured
/// from the outermost active call, and the graph called last may nest 200 levels once more:
/// about 3.5 MiB in all, well inside the 8 MiB of the main thread, and about 200 KiB for a
/// pattern without calls, so smaller thread stacks do too.
/// No other construct recurses per item: alternatives, sequence items, literal runs,
/// quantifiers in a row and brackets inside sets are all read and matched in loops.
inline constexpr int kMaxGroupNesting = 200;

/// The working state of one compilation, which exists only while `CRegex::Compile` runs.
///
/// It reads the pattern through a lexer with a window of four tokens and builds the node graph
/// by recursive descent (alternation, sequence, repetition, atom), registering every node in
/// the regex, which owns them. After parsing, `ResolveReferences` numbers the named groups and
/// binds calls, named back-references and named conditions. Nothing is reported: every pattern
/// compiles to a graph.
///
/// The builders work with a flags word that travels down the descent: `BuildAlternation` takes
/// it by value and hands a reference to its local copy to every one of its sequences, so an
/// inline flag group without a body changes the flags up to the end of the enclosing
/// alternation.
class CPatternCompiler {
public:
    explicit CPatternCompiler(CRegex& regex);
    CPatternCompiler(const CPatternCompiler&) = delete;
    CPatternCompiler& operator=(const CPatternCompiler&) = delete;

    /// Compiles `pattern` with `flags` into the regex (which `Compile` has cleared) and returns
    /// the root node, never null.
    CNode* CompilePattern(CStrRef pattern, int flags);

    // ---- Lexer (lexer.cpp, lexer_escapes.cpp) ----

    /// Sets the lexer up at the start of `pattern` with the compile `flags` (stored in the
    /// regex) and fills the token window, so that `curToken` is the first token.
    void StartLexer(CStrRef pattern, int flags);
    /// Consumes `curToken`: every window slot takes the next one, and the lexer reads until it
    /// writes a new `afterNextToken`.
    void Advance();
    /// Reads at `lexPos`. Writes one token into `afterNextToken` and returns 1, or consumes
    /// material that yields no token (a comment, skipped white space, `\Q`, `\L`, `\U`, `\E`,
    /// `\G` in a set) and returns 0.
    int LexToken();

    /// The token before the current one (shifted along, never read by the parser).
    CPatternToken prevToken;
    /// The token the parser works on.
    CPatternToken curToken;
    /// One token ahead.
    CPatternToken nextToken;
    /// Two tokens ahead; the lexer writes here.
    CPatternToken afterNextToken;

private:
    // ---- Lexer internals ----

    /// The pattern character at `index`, or 0 at or beyond the pattern's end.
    char PatternAt(int index) const { return pattern.CharAt(index); }
    /// True when the rest of a complete named class (`:name:]` or `:^name:]` with a known name)
    /// starts at pattern index `at`, the colon after the class's `[`.
    bool NamedClassAt(int at) const;
    /// Writes `afterNextToken`, moves `lexPos` past it and returns 1.
    int EmitToken(char ch, int isControl, int length);
    /// Lexes the escape whose backslash is at `lexPos`.
    int LexEscape();
    /// Lexes `\x` or `\u` (backslash at `lexPos`) with at most `maxDigits` plain digits.
    int LexHexEscape(int maxDigits);
    /// Drops a group comment `(?#...)` starting at `lexPos`.
    int SkipGroupComment();
    /// Drops a free-spacing line comment `#...` starting at `lexPos`.
    int SkipLineComment();

    // ---- Grammar (grammar.cpp, groups.cpp) ----

    CNode* BuildAlternation(int f);
    CNode* BuildSequence(int& f);
    CNode* BuildAtom(int& f);
    CNode* BuildGroup(int& f);
    /// Inline flags `(?imsg-imsg)` or `(?imsg-imsg:...)`, entered after the `(?`.
    CNode* BuildInlineFlags(int& f);

    // ---- Quantifiers (quantifiers.cpp) ----

    CNode* BuildRepeat(int& f);
    /// Reads a brace quantifier entered on its `{` into `minimum` and `maximum`.
    void ReadBraces(int& minimum, int& maximum);

    // ---- Sets, anchors and back-references (char_classes.cpp, case_folding.cpp,
    // anchors.cpp, backrefs.cpp) ----

    CNode* BuildCharClass(int& f);
    CNode* BuildNamedClass(int& f);
    CNode* BuildBracketedSet(int& f);
    CNode* BuildAnchor(int& f);
    CNode* BuildBackref(int& f);

    // ---- Named groups, calls and conditionals (named_constructs.cpp) ----

    CNode* BuildNamedGroup(int& f);
    /// `(?R...)`, entered on the `R`.
    CNode* BuildRecursionCall();
    /// `(?n)`, entered on its first digit; also the digits of `(?Rn)` after its `R`.
    CNode* BuildNumberedCall();
    /// `(?(...)yes|no)`, entered on the second `(`.
    CNode* BuildConditional(int& f);
    /// A capturing group's sequence with its two marks (group `group`) around the body that
    /// the caller adds; the marks are placed for the direction of `f`.
    class CSeqNode* NewGroupSequence(int group, int f);
    /// Appends `ch` of every token to `name` until `ch` is `delimiter` or 0, then advances past
    /// the delimiter.
    void ReadName(char delimiter, CStrBuf& name);
    /// Appends `ch` of every token until a `)` or 0 (not consumed).
    void CollectToClose(CStrBuf& text);

    // ---- Resolution pass (resolve_references.cpp) ----

    void ResolveReferences();

    // ---- Search shortcuts (plan_search.cpp) ----

    /// Decides the regex's search plan and gives nodes their fast loops, from the finished
    /// graph; leaves both plain while the shortcuts are switched off (regex/search_shortcuts.h).
    void PlanSearch();
    /// Decides where searches may remember failed states (regex/compiler/plan_memo.cpp).
    void PlanMemo();

    // ---- Node registry (stock_nodes.cpp) ----

    /// Appends `node` to the regex's list of all nodes, which owns it, and returns it.
    template <typename T>
    T* RegisterNode(T* node) {
        RegisterOwned(node);
        return node;
    }
    void RegisterOwned(CNode* node);
    /// The shared stock node of `type` (0 to 16; any other type gives type 0).
    CNode* GetStockNode(int type);
    /// A registered literal node for `count` characters at `chars`, built for the direction and
    /// case of `f`.
    CNode* NewStringNode(const char* chars, int count, int f);

    CRegex& regex;

    /// The pattern being compiled; not owned, not kept after compilation.
    CStrRef pattern;
    /// Index of the next pattern character to read.
    int lexPos = 0;
    /// Number of open `[` brackets (a set plus the named-class brackets inside it); steers how
    /// characters are classified, never below 0.
    int classDepth = 0;
    /// Nonzero inside `\Q`, `\L` or `\U` until `\E`.
    int literalMode = 0;
    /// Case conversion applied to characters in literal mode (`\U`, `\L`); null for none.
    char (*literalCase)(char) = nullptr;
    /// Named groups read so far: the index of the next one in the regex's named groups.
    int namedGroupCounter = 0;
    /// Entries of the group table filled by the resolution pass.
    int groupTableCount = 0;
    /// Groups open at this point of the descent (see `kMaxGroupNesting`).
    int groupDepth = 0;
};
