// Replacement of matches with the expansion of a replacement text with `$` placeholders.

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "regex/regex.h"
#include "regex/replacement_program.h"
#include "regex/search_driver.h"
#include "regex/text_appender.h"
#include "regex/text_pieces.h"

namespace {

/// Finds the placeholders of a replacement text: a `$` followed by one of $ & ` ' + _ or a
/// digit, or by a name in braces on one line.
constexpr const char* kPlaceholderPattern = "\\$(?:[$&`'+_\\d]|\\{.*?\\})";

/// The shared placeholder regex, compiled on first use (once per process, safely even when
/// several threads get here at once) and destroyed at program exit.
const CRegex& PlaceholderRegex() {
    static const CRegex placeholders(kPlaceholderPattern, 0);
    return placeholders;
}

/// Longest output text that the engine's buffers can hold together with its NUL and their
/// rounding of capacities.
constexpr std::int64_t kMaxOutputLength = INT_MAX - 16;

/// Calls `append(start, length)` for the pieces in text order: as collected, or from the last
/// to the first for a backward search, which collects them from the far end.
template <class Append>
void ForEachPieceInOrder(const CTextPieces& pieces, bool backward, Append&& append) {
    const int pieceCount = pieces.Count();
    for (int i = 0; i < pieceCount; ++i) {
        const int index = backward ? pieceCount - 1 - i : i;
        append(pieces.Start(index), pieces.Length(index));
    }
}

}  // namespace

char* CRegex::Replace(const char* text, int textLength, const char* replacement,
                      int replacementLength, int* outLength, int start, int count,
                      CMatchResult* result, CMatchContext* context) const {
    return Replace(text, textLength, replacement, replacementLength, outLength, start, count,
                   result, context, nullptr);
}

template <class Pieces, class Writer>
ReplaceOutcome CRegex::ReplacePieces(const char* text, int textLength, const char* replacement,
                                     int replacementLength, int start, int count,
                                     CMatchResult* result, CMatchContext* context, Pieces& pieces,
                                     Writer&& write) const {
    if (root == nullptr) {
        return ReplaceOutcome::kEmptyRegex;
    }
    const CRegex& placeholders = PlaceholderRegex();
    // A text that cannot be read is taken as empty.
    const CStrRef subject(text, text == nullptr || textLength < 0 ? 0 : textLength);
    const CStrRef replacementText(
        replacement, replacement == nullptr || replacementLength < 0 ? 0 : replacementLength);

    CMatchResult localResult;
    CMatchResult& working = result != nullptr ? *result : localResult;
    CMatchContext* ctx = context != nullptr ? context : new CMatchContext();

    CReplacementProgram program;
    program.Parse(*this, placeholders, replacementText, ctx, working);
    // The placeholder search has limits of its own; had it stopped, placeholders would be
    // missed and the output would be wrong.
    bool stopped = ctx->WorkLimitReached();

    const bool backward = (flags & BACKWARD) != 0;
    Prepare(subject.CStr(), subject.Count(), start, ctx);
    // A context handed in tells its caller of a stop in either search.
    ctx->workLimitReached = stopped;
    // The copy position starts at the near end whatever `start` is, so the text between that
    // end and the start position reaches the output unchanged.
    int cur = backward ? subject.Count() : 0;
    std::int64_t lastStart = 0;  // output length before the latest replacement, from the near end
    int made = 0;
    bool tooLong = false;
    while (!stopped && (count < 0 || made < count)) {
        // The working result is refilled in place, so a long run of matches allocates nothing
        // once it has grown.
        if (!FindNextMatch(*this, *ctx)) {
            working.SetCount(0);
            stopped = ctx->WorkLimitReached();
            break;
        }
        working.Assign(ctx, groupCount);
        const int matchStart = working.MatchStart();
        const int matchEnd = working.MatchEnd();
        if (!backward) {
            pieces.Add(subject.CStr() + cur, matchStart - cur);
            cur = matchEnd;
        } else {
            pieces.Add(subject.CStr() + matchEnd, cur - matchEnd);
            cur = matchStart;
        }
        lastStart = pieces.Total();
        program.Expand(working, subject, replacementText, backward, pieces);
        ++made;
        if (pieces.Total() > kMaxOutputLength) {
            tooLong = true;
            break;
        }
    }
    // Everything so far came from the near end; the tail is not counted into `produced`.
    const std::int64_t produced = pieces.Total();
    if (!backward) {
        pieces.Add(subject.CStr() + cur, subject.Count() - cur);
    } else {
        pieces.Add(subject.CStr(), cur);
    }
    if (ctx != context) {
        DeleteContext(ctx);
    }
    if (stopped) {
        // The text may hold further matches: no output, so that a partly replaced text cannot
        // be taken for the finished one.
        working.SetCount(0);
        return ReplaceOutcome::kWorkLimitReached;
    }
    if (tooLong || pieces.Total() > kMaxOutputLength) {
        // The output could not be represented: report failure rather than a truncated text.
        working.SetCount(0);
        return ReplaceOutcome::kTooLong;
    }
    const int length = static_cast<int>(pieces.Total());
    write(pieces, backward, length);

    // The statistics: output length, replacements made, and the span of the latest
    // replacement in the output.
    working.Add(length, 3);
    working.Push(made);
    if (!backward) {
        working.Push(static_cast<int>(lastStart));
        working.Push(static_cast<int>(produced));
    } else {
        working.Push(static_cast<int>(length - produced));
        working.Push(static_cast<int>(length - lastStart));
    }
    return ReplaceOutcome::kDone;
}

char* CRegex::Replace(const char* text, int textLength, const char* replacement,
                      int replacementLength, int* outLength, int start, int count,
                      CMatchResult* result, CMatchContext* context, ReplaceOutcome* outcome) const {
    CStrBuf output;
    CTextPieces pieces;
    const ReplaceOutcome ended = ReplacePieces(
        text, textLength, replacement, replacementLength, start, count, result, context, pieces,
        [&output](const CTextPieces& pieces, bool backward, int length) {
            // One allocation with room for the NUL, then every piece copied once.
            output.EnsureIndex(length, '\0');
            output.SetCount(0);
            ForEachPieceInOrder(pieces, backward,
                                [&output](const char* at, int n) { output.Append(at, n, 0); });
            output.AddChar('\0', 0);
        });
    if (outcome != nullptr) {
        *outcome = ended;
    }
    if (ended != ReplaceOutcome::kDone) {
        return nullptr;
    }
    if (outLength != nullptr) {
        *outLength = output.Count() - 1;
    }
    return output.Detach();
}

ReplaceOutcome CRegex::ReplaceInto(std::string& output, const char* text, int textLength,
                                   const char* replacement, int replacementLength, int start,
                                   int count, CMatchResult* result, CMatchContext* context) const {
    output.clear();
    ReplaceOutcome ended = ReplaceOutcome::kDone;
    if ((flags & BACKWARD) != 0) {
        // A backward search finds the pieces from the far end: they are put in order once all
        // are known.
        CTextPieces pieces;
        ended = ReplacePieces(
            text, textLength, replacement, replacementLength, start, count, result, context, pieces,
            [&output](const CTextPieces& found, bool backward, int length) {
                output.reserve(static_cast<std::size_t>(length));
                ForEachPieceInOrder(found, backward, [&output](const char* at, int n) {
                    output.append(at, static_cast<std::size_t>(n));
                });
            });
    } else {
        // Forward pieces come in text order and go straight into the output. Room for the
        // text and some growth is made up front, and made again only when what the string
        // already has is short of the text and a little growth: a reserve touches no memory
        // until it is written, and a string that is used again keeps the pages it has.
        if (text != nullptr && textLength > 0) {
            const std::size_t length = static_cast<std::size_t>(textLength);
            if (output.capacity() < length + length / 32) {
                output.reserve(length + length / 8 + 64);
            }
        }
        CTextAppender appender(output);
        ended = ReplacePieces(text, textLength, replacement, replacementLength, start, count,
                              result, context, appender,
                              [](CTextAppender& pieces, bool, int) { pieces.Finish(); });
    }
    if (ended != ReplaceOutcome::kDone) {
        output.clear();
    }
    return ended;
}

ReplaceOutcome CRegex::ReplaceInto(CReplaceSink& sink, const char* text, int textLength,
                                   const char* replacement, int replacementLength, int start,
                                   int count, CMatchResult* result, CMatchContext* context) const {
    CTextPieces pieces;
    return ReplacePieces(
        text, textLength, replacement, replacementLength, start, count, result, context, pieces,
        [&sink](const CTextPieces& pieces, bool backward, int length) {
            sink.Begin(length);
            ForEachPieceInOrder(pieces, backward,
                                [&sink](const char* at, int n) { sink.Append(at, n); });
        });
}

char* CRegex::Replace(const char* text, const char* replacement, int start, int count,
                      CMatchResult* result, CMatchContext* context) const {
    const CStrRef subject(text);
    const CStrRef replacementText(replacement);
    int outLength = 0;
    return Replace(subject.CStr(), subject.Count(), replacementText.CStr(), replacementText.Count(),
                   &outLength, start, count, result, context);
}
