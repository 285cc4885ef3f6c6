#include "regex/replacement_program.h"

#include "regex/regex.h"
#include "regex/search_driver.h"
#include "regex/text_appender.h"
#include "regex/text_pieces.h"

namespace {

bool IsDigit(char character) {
    return character >= '0' && character <= '9';
}

/// Most digits read after a `$` for a group number.
constexpr int kMaxGroupDigits = 3;

}  // namespace

void CReplacementProgram::Parse(const CRegex& regex, const CRegex& placeholders,
                                CStrRef replacement, CMatchContext* context,
                                CMatchResult& working) {
    steps.SetCount(0);
    int cur = 0;  // the replacement before `cur` has been taken into the steps
    CMatchContext* ctx = placeholders.Prepare(replacement.CStr(), replacement.Count(), 0, context);
    while (ctx != nullptr && FindNextMatch(placeholders, *ctx)) {
        working.Assign(ctx, placeholders.GroupCount());
        int start = working.MatchStart();
        if (start > cur) {
            AddStep(cur, start - cur);
        }
        cur = start + AddPlaceholder(regex, replacement, start, working.MatchEnd());
        // The next placeholder is looked for from the end of this one.
    }
    working.SetCount(0);  // the search that found no further placeholder leaves it empty
    if (cur < replacement.Count()) {
        AddStep(cur, replacement.Count() - cur);
    }
}

int CReplacementProgram::AddPlaceholder(const CRegex& regex, CStrRef replacement, int start,
                                        int end) {
    const char kind = replacement.CharAt(start + 1);
    switch (kind) {
        case '$':
            AddStep(start, 1);  // the first `$` as literal text; the second is consumed
            return 2;
        case '&':
        case '`':
        case '\'':
        case '+':
        case '_':
            AddStep(kSpecial, kind);
            return 2;
        case '{': {
            // Braces always hold a name, never a number.
            CStrRef name(replacement.CStr() + start + 2, end - start - 3);
            int group = regex.FindGroupNumber(name);
            if (group >= 1 && group <= regex.GroupCount()) {
                AddStep(kGroup, group);
            } else {
                AddStep(start, end - start);  // no such group: kept as written, braces included
            }
            return end - start;
        }
        default:
            break;
    }
    if (!IsDigit(kind)) {
        AddStep(start, end - start);
        return end - start;
    }

    int value = 0;
    int digits = 0;
    while (digits < kMaxGroupDigits && IsDigit(replacement.CharAt(start + 1 + digits))) {
        value = value * 10 + (replacement.CharAt(start + 1 + digits) - '0');
        ++digits;
    }
    int used = 1 + digits;
    // Too high a number: trailing digits are dropped one by one and stay as written.
    bool shortened = false;
    while (value > regex.GroupCount()) {
        value /= 10;
        --used;
        shortened = true;
    }
    if (shortened && value == 0) {
        used = 1;  // no group is meant: the `$` and every digit stay as written
    }
    if (used == 1) {
        AddStep(start, 1);
    } else {
        AddStep(kGroup, value);
    }
    return used;
}

template <class Pieces>
void CReplacementProgram::Expand(const CMatchResult& match, CStrRef text, CStrRef replacement,
                                 bool backward, Pieces& pieces) const {
    const char* subject = text.CStr();
    const int pairs = steps.Count() / 2;
    for (int i = 0; i < pairs; ++i) {
        const int* step = steps.ItemPtr(2 * (backward ? pairs - 1 - i : i));
        const int first = step[0];
        const int second = step[1];
        if (first >= 0) {
            pieces.Add(replacement.CStr() + first, second);
            continue;
        }
        int group = second;
        if (first == kSpecial) {
            const int matchStart = match.MatchStart();
            const int matchEnd = match.MatchEnd();
            switch (second) {
                case '&':
                    pieces.Add(subject + matchStart, matchEnd - matchStart);
                    continue;
                case '`':
                    pieces.Add(subject, matchStart);
                    continue;
                case '\'':
                    pieces.Add(subject + matchEnd, text.Count() - matchEnd);
                    continue;
                case '_':
                    pieces.Add(subject, text.Count());
                    continue;
                default:
                    break;
            }
            // `$+`: the highest-numbered group that took part; group 0 when no other did.
            group = match.MaxGroupNumber();
            while (group >= 0 && match.GroupStart(group) < 0) {
                --group;
            }
        }
        const int groupStart = match.GroupStart(group);
        if (groupStart >= 0) {
            pieces.Add(subject + groupStart, match.GroupEnd(group) - groupStart);
        }
    }
}

template void CReplacementProgram::Expand(const CMatchResult&, CStrRef, CStrRef, bool,
                                          CTextPieces&) const;
template void CReplacementProgram::Expand(const CMatchResult&, CStrRef, CStrRef, bool,
                                          CTextAppender&) const;

void CReplacementProgram::AddStep(int first, int second) {
    steps.Push(first);
    steps.Push(second);
}
