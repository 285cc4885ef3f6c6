#pragma once

/// One token of a pattern, as the lexer hands it to the parser.
///
/// Two tokens are equal when `ch` and `isControl` are equal; `position` and `length` take no
/// part. The end of the pattern is the control token with `ch` 0; a NUL byte inside the pattern
/// is the literal token with `ch` 0.
struct CPatternToken {
    /// The character the token stands for: the resolved character of an escape, or the syntax
    /// character of a control token (`(`, `|`, the letter of `\d`, `\b` ...).
    char ch = 0;
    /// 1: control token (syntax); 0: literal token (a character to match).
    int isControl = 0;
    /// Index in the pattern of the token's first character.
    int position = 0;
    /// Number of pattern characters the token covers.
    int length = 0;

    bool operator==(const CPatternToken& other) const {
        return ch == other.ch && isControl == other.isControl;
    }

    /// True for the control token with character `c`.
    bool IsControl(char c) const { return isControl != 0 && ch == c; }
    /// True for the literal token with character `c`.
    bool IsLiteral(char c) const { return isControl == 0 && ch == c; }
    /// True for the end token.
    bool IsEnd() const { return IsControl('\0'); }
};
