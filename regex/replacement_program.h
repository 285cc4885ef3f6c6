#pragma once

#include "regex/base/buffer.h"
#include "regex/base/string_buffer.h"

class CRegex;
class CMatchContext;
class CMatchResult;
class CTextPieces;

/// A replacement text turned into steps, parsed once per replacement and applied to every
/// match. The steps are pairs of ints:
/// - (offset >= 0, length): that many characters of the replacement text, from the offset;
/// - (kSpecial, c): the placeholder `$c` for c one of & ' + _ and backquote;
/// - (kGroup, n): the text of group n.
class CReplacementProgram {
public:
    /// First item of a pair that stands for a special placeholder.
    static constexpr int kSpecial = -1;
    /// First item of a pair that stands for a group by number.
    static constexpr int kGroup = -2;

    /// Parses `replacement` for `regex`: `placeholders` finds the `$` placeholders, searching on
    /// `context` (prepared over the replacement here), and `working` receives each of its
    /// results, so it is left empty once no placeholder is left.
    void Parse(const CRegex& regex, const CRegex& placeholders, CStrRef replacement,
               CMatchContext* context, CMatchResult& working);

    /// Adds the expansion for the match held in `match` to `pieces` (a CTextPieces, or a
    /// CTextAppender for forward output): the steps in order, or from the last to the first
    /// when `backward` (pieces that are assembled in reverse).
    template <class Pieces>
    void Expand(const CMatchResult& match, CStrRef text, CStrRef replacement, bool backward,
                Pieces& pieces) const;

    /// The pairs, two ints per step.
    const CBuf<int>& Steps() const { return steps; }

private:
    void AddStep(int first, int second);
    /// Adds the step for the placeholder found at [start, end) of `replacement` and returns how
    /// many of its characters the step takes; the rest stays literal text.
    int AddPlaceholder(const CRegex& regex, CStrRef replacement, int start, int end);

    CBuf<int> steps;
};
