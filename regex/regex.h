#pragma once

// The regex engine's one header for callers: compile a pattern, search a text match by match
// forward or backward, and replace matches with `$` placeholders.
//
// Texts are 8-bit bytes; positions and lengths are int byte offsets, and a span's end is
// exclusive. The engine reports no pattern errors: every pattern compiles to a fixed reading.

#include <cstdint>
#include <string>

#include "regex/base/buffer.h"
#include "regex/base/string_buffer.h"
#include "regex/direct_match.h"
#include "regex/match_result.h"
#include "regex/nodes/match_context.h"
#include "regex/search_plan.h"
#include "regex/work_limits.h"

class CNode;
class CSeqNode;
class CCallNode;
class CBackrefNode;
class CCondNode;
class CPatternCompiler;

/// Receives the new text of a replacement piece by piece, in text order.
class CReplaceSink {
public:
    virtual ~CReplaceSink() = default;
    /// Called once, when every match is found and before the first piece, with the new text's
    /// whole length.
    virtual void Begin(std::int64_t length) = 0;
    /// The next `length` bytes of the new text; `bytes` is valid during the call only.
    virtual void Append(const char* bytes, int length) = 0;
};

/// A sink that gathers the new text in a string: exactly its length is reserved at Begin, and
/// every byte is written once by the appends (nothing is zero-filled first).
class CStringReplaceSink : public CReplaceSink {
public:
    explicit CStringReplaceSink(std::string& text) : text_(text) {}
    void Begin(std::int64_t length) override { text_.reserve(static_cast<std::size_t>(length)); }
    void Append(const char* bytes, int length) override {
        text_.append(bytes, static_cast<std::size_t>(length));
    }

private:
    std::string& text_;
};

/// Compile flags.
inline constexpr int DOT_ALL = 0x01;        ///< `.` also matches a line feed
inline constexpr int LINE_ANCHORS = 0x02;   ///< `^` and `$` also match at line breaks
inline constexpr int SEARCH_ANCHOR = 0x04;  ///< the pattern matches only where the search began
inline constexpr int CASELESS = 0x08;       ///< letters match regardless of case
inline constexpr int BACKWARD = 0x10;       ///< the pattern matches and searches right to left
inline constexpr int FREE_SPACING = 0x20;   ///< blanks are ignored and # starts a comment

/// How a call of `Replace` ended.
enum class ReplaceOutcome : int {
    /// Every wanted replacement was made (possibly none); the new text was returned.
    kDone = 0,
    /// The regex is empty; no text was returned.
    kEmptyRegex = 1,
    /// A search used up the regex's work limits (`CWorkLimits`) before the replacement ended;
    /// no text was returned, so a partly replaced text can never be taken for a finished one.
    kWorkLimitReached = 2,
    /// The new text would be longer than a text can be; no text was returned.
    kTooLong = 3,
};

/// Number of shared ready-made nodes a regex keeps (see the pattern compiler).
inline constexpr int kStockNodeCount = 17;

/// A compiled regular expression: owns its node graph and the group tables.
///
/// Compile runs the pattern compiler (regex/compiler/), which never fails: every pattern,
/// however malformed, compiles to a fixed reading.
///
/// Empty after construction without a pattern, after Compile with a null pattern and after
/// Clear; then Prepare returns null, Search reports no match and Replace returns null.
class CRegex {
public:
    CRegex();
    /// Compiles the NUL-terminated `pattern` (may be null) with `flags`.
    CRegex(const char* pattern, int flags);
    CRegex(const CRegex&) = delete;
    CRegex& operator=(const CRegex&) = delete;
    ~CRegex();

    /// Deletes the old graph, then compiles `length` bytes of `pattern` (null leaves the regex
    /// empty). The pattern text is not referred to after Compile returns.
    void Compile(const char* pattern, int length, int flags);
    /// Deletes every node; the regex becomes empty.
    void Clear();

    /// Sets `context` (or a new context when it is null) up to search `length` bytes of `text`
    /// from `start` (-1: from where this regex's direction begins). Returns the context, or
    /// null when the regex is empty. A context made here is released with DeleteContext.
    /// The context gets a fresh work budget from this regex's limits (see `SetWorkLimits`).
    CMatchContext* Prepare(const char* text, int length, int start, CMatchContext* context) const;
    /// The next match after the previous one on `context`, or the empty result when none.
    /// The empty result also comes when the search stopped at its work limit; then
    /// `context->WorkLimitReached()` is true and the text may still hold matches.
    CMatchResult Search(CMatchContext* context) const;
    /// As Search, but the match goes into `result`, reusing the storage it already holds, so
    /// that a loop of searches (many small texts, or match after match) allocates nothing once
    /// the first match is held. Returns whether a match was found; `result` is empty when not.
    bool SearchInto(CMatchContext* context, CMatchResult& result) const;
    /// Deletes a context that Prepare created; null is allowed.
    static void DeleteContext(CMatchContext* context);

    /// Replaces up to `count` matches (-1: every match) found from `start` with the expansion
    /// of `replacement`. Returns a new NUL-terminated text that the caller releases with free,
    /// and its length through `outLength` when that is not null; null when the regex is empty.
    /// `result`, when given, receives the last match followed by the replacement statistics;
    /// `context`, when given, is used for the searches. Also null when a search stopped at the
    /// work limit or the new text would be too long; the overload with a `ReplaceOutcome` tells
    /// these apart.
    char* Replace(const char* text, int textLength, const char* replacement, int replacementLength,
                  int* outLength, int start, int count, CMatchResult* result,
                  CMatchContext* context) const;
    /// The long form that also reports through `outcome` (when not null) how it ended. Only
    /// `ReplaceOutcome::kDone` returns a text; on every other outcome the result is null,
    /// `outLength` is not written and `result`, when given, is left empty.
    char* Replace(const char* text, int textLength, const char* replacement, int replacementLength,
                  int* outLength, int start, int count, CMatchResult* result,
                  CMatchContext* context, ReplaceOutcome* outcome) const;
    /// As the long form, but the new text goes into `output`, replacing what it held, instead
    /// of a block from malloc. Every byte is written once; the string's storage is kept and
    /// reused, so that rewriting a large page again and again into the same strings allocates
    /// nothing once they have grown. `text` must not lie in `output`. On every outcome but
    /// `ReplaceOutcome::kDone` `output` is left empty, as `result` is.
    ReplaceOutcome ReplaceInto(std::string& output, const char* text, int textLength,
                               const char* replacement, int replacementLength, int start, int count,
                               CMatchResult* result, CMatchContext* context) const;
    /// As the long form, but the new text goes to `sink` piece by piece, so that it need never
    /// be held whole (a page can go straight into a file). The sink hears of nothing on every
    /// outcome but `ReplaceOutcome::kDone`; an exception the sink raises leaves the call.
    ReplaceOutcome ReplaceInto(CReplaceSink& sink, const char* text, int textLength,
                               const char* replacement, int replacementLength, int start, int count,
                               CMatchResult* result, CMatchContext* context) const;
    /// The long form for NUL-terminated texts; the output length is not reported.
    char* Replace(const char* text, const char* replacement, int start, int count,
                  CMatchResult* result, CMatchContext* context) const;

    /// Sets the work limits of every later `Prepare`, `Search` and `Replace` with this regex.
    /// They belong to the regex object, not to the pattern: `Compile` and `Clear` keep them.
    void SetWorkLimits(const CWorkLimits& limits) { workLimits = limits; }
    /// The work limits in force; `CWorkLimits`' defaults until `SetWorkLimits` is called.
    const CWorkLimits& WorkLimits() const { return workLimits; }

    /// The number of the first group whose name equals `name` ignoring case, or -3 when no
    /// group has that name.
    int FindGroupNumber(CStrRef name) const;

    /// Top of the node graph; null while nothing is compiled.
    CNode* Root() const { return root; }
    /// The flags given to the last Compile.
    int Flags() const { return flags; }
    /// Highest capture group number; 0 when the pattern has no groups.
    int GroupCount() const { return groupCount; }
    /// Where the search driver may skip attempts, as decided by the last Compile; the empty
    /// plan, which skips nothing, while nothing is compiled.
    const CSearchPlan& SearchPlan() const { return searchPlan; }
    /// The straight matcher the search driver tries an attempt with before the node graph, as
    /// decided by the last Compile; empty, and unused, for the patterns it does not take.
    const CDirectProgram& DirectProgram() const { return directProgram; }
    /// Rows of remembered failures a search of this pattern may keep per text position (see
    /// regex/nodes/memo.h); 0 when the pattern never remembers (back-references, calls,
    /// conditions, the search-start anchor, or nothing compiled).
    int MemoRows() const { return memoRows; }
    /// One-byte loops whose runs a remembering search keeps (see `CMatchContext::memoRuns`).
    int MemoRunSlots() const { return memoRunSlots; }
    /// Whether remembering keeps this pattern's searches linear in the text, so that while
    /// they remember only the search sequence's work limit holds; false for patterns that keep
    /// the per-attempt limit as well (lazy or possessive loops, loops inside look-around or
    /// atomic groups, a loop of more than one byte per pass inside another).
    bool MemoLinear() const { return memoLinear != 0; }

private:
    friend class CPatternCompiler;

    /// Replace's searches and expansions into `pieces` (a CTextPieces, or a CTextAppender for
    /// a forward pattern): on `ReplaceOutcome::kDone` calls `write` once with the pieces of the
    /// new text (in reverse order for a backward pattern) and their total length, then adds the
    /// statistics to the result.
    template <class Pieces, class Writer>
    ReplaceOutcome ReplacePieces(const char* text, int textLength, const char* replacement,
                                 int replacementLength, int start, int count, CMatchResult* result,
                                 CMatchContext* context, Pieces& pieces, Writer&& write) const;
    /// Deletes every node the regex owns and empties the list of them.
    void DeleteNodes();
    /// Lets the search driver's tests install hand-built node graphs.
    friend class CRegexTestAccess;

    CNode* root = nullptr;
    int flags = 0;
    int groupCount = 0;
    /// How much work searches may do before they stop.
    CWorkLimits workLimits;
    /// Every node built by Compile, stock nodes included; the regex owns them through this list.
    CBuf<CNode*> allNodes;
    /// Group nodes: entry 0 is the root, entries 1 to n the unnamed groups by number, then the
    /// named groups in pattern order (their numbers are in their capture marks).
    CBuf<CNode*> groupTable;
    /// Recursion and subroutine calls, bound to their groups after parsing.
    CBuf<CCallNode*> calls;
    /// The sequence node of each named group, in the order the compiler added them.
    CBuf<CSeqNode*> namedGroups;
    /// Back-references given by name, bound after parsing.
    CBuf<CBackrefNode*> namedBackrefs;
    /// Conditions that test a group given by name, bound after parsing.
    CBuf<CCondNode*> namedConditions;
    /// Shared ready-made nodes by kind, each created on first request.
    CNode* stockNodes[kStockNodeCount] = {};
    /// The search shortcuts decided by Compile from the finished graph.
    CSearchPlan searchPlan;
    /// The straight matcher decided by Compile.
    CDirectProgram directProgram;
    /// Rows of remembered failures, decided by Compile.
    int memoRows = 0;
    int memoRunSlots = 0;
    int memoLinear = 0;
};
