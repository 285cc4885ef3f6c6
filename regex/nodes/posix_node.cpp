/*
 * Matches one byte against a POSIX class named in the text given to the constructor, reading at
 * `pos` forward or at `pos - 1` backward. The constructor skips the opening colon, takes a
 * following "^" as negation, and looks the name up in `kClassTable`. When no entry fits,
 * `classify` is null and `Match` fails. When `hasMatchedBytes` is set, the byte set `matchedBytes`
 * decides instead of the class test.
 */
#include "regex/nodes/posix_node.h"

#include <cstring>

#include "regex/nodes/match_context.h"

// The tests follow the "C" locale and take a byte's unsigned value; bytes above 127 belong to
// no class, whatever locale the program runs under.

int CPosixNode::IsBlank(int c) {
    return c == ' ' || c == '\t';
}
int CPosixNode::IsUpper(int c) {
    return c >= 'A' && c <= 'Z';
}
int CPosixNode::IsLower(int c) {
    return c >= 'a' && c <= 'z';
}
int CPosixNode::IsAlpha(int c) {
    return IsUpper(c) || IsLower(c);
}
int CPosixNode::IsDigit(int c) {
    return c >= '0' && c <= '9';
}
int CPosixNode::IsAlnum(int c) {
    return IsAlpha(c) || IsDigit(c);
}
int CPosixNode::IsAscii(int c) {
    return c >= 0 && c <= 127;
}
int CPosixNode::IsCntrl(int c) {
    return (c >= 0 && c < 32) || c == 127;
}
int CPosixNode::IsPrint(int c) {
    return c >= 32 && c < 127;
}
int CPosixNode::IsGraph(int c) {
    // Printing bytes other than the space, 33 to 126; `IsPunct` keeps those that are neither
    // letters nor digits, such as '!'.
    return c > 32 && c < 127;
}
int CPosixNode::IsPunct(int c) {
    return IsGraph(c) && !IsAlnum(c);
}
int CPosixNode::IsSpace(int c) {
    // Covers the space and bytes 9 to 13: tab, newline, vertical tab, form feed and carriage
    // return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}
int CPosixNode::IsXdigit(int c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

const CPosixNode::ClassEntry CPosixNode::kClassTable[13] = {
    {"alnum:", 6, &CPosixNode::IsAlnum}, {"alpha:", 6, &CPosixNode::IsAlpha},
    {"ascii:", 6, &CPosixNode::IsAscii}, {"cntrl:", 6, &CPosixNode::IsCntrl},
    {"digit:", 6, &CPosixNode::IsDigit}, {"graph:", 6, &CPosixNode::IsGraph},
    {"lower:", 6, &CPosixNode::IsLower}, {"print:", 6, &CPosixNode::IsPrint},
    {"punct:", 6, &CPosixNode::IsPunct}, {"space:", 6, &CPosixNode::IsSpace},
    {"upper:", 6, &CPosixNode::IsUpper}, {"xdigit:", 7, &CPosixNode::IsXdigit},
    {"blank:", 6, &CPosixNode::IsBlank},
};

// The first entry in table order whose name starts the given text wins; for example, "digit:]" of
// length 7 matches "digit:".
int (*CPosixNode::FindClass(const char* name, int length))(int) {
    for (const ClassEntry& entry : kClassTable) {
        // Only the entry's own length is compared: what follows it is not examined.
        if (entry.length <= length &&
            std::memcmp(name, entry.name, static_cast<std::size_t>(entry.length)) == 0) {
            return entry.test;
        }
    }
    return nullptr;
}

CPosixNode::CPosixNode(const char* classText, int backward)
    : CPosixNode(classText, classText ? static_cast<int>(std::strlen(classText)) : 0, backward) {}

CPosixNode::CPosixNode(const char* classText, int length, int backward)
    : CNode(NodeKind::kPosix), backward(backward) {
    // The first character is the opening colon; a "^" after it negates the class.
    int nameStart = 1;
    // For example, ":^alpha:" of length 8 sets negation and passes "alpha:" of length 6 to
    // `FindClass`.
    if (length >= 2 && classText[1] == '^') {
        positive = 0;
        nameStart = 2;
    }
    // A text of just ":" or ":^" names no class.
    if (length > nameStart) {
        classify = FindClass(classText + nameStart, length - nameStart);
    }
}

int CPosixNode::Match(CMatchContext& ctx) const {
    if (!classify) {
        return 0;
    }
    // Backward reads the byte before `pos`: at `pos` 5 it tests `text[4]` and then moves to 4, and
    // at `pos` 0 it fails.
    const int at = backward ? ctx.pos - 1 : ctx.pos;
    if (at < 0 || at >= ctx.textLength) {
        return 0;
    }
    // The precomputed set is consulted with the raw byte, without `classify` or `positive`.
    if (hasMatchedBytes != 0) {
        if (!matchedBytes.Contains(ctx.text[at])) {
            return 0;
        }
        ctx.pos += backward ? -1 : 1;
        return 1;
    }
    int inClass = classify(static_cast<unsigned char>(ctx.text[at])) != 0;
    // Negation accepts any byte the test rejects; for example, byte 200 matches ":^digit:".
    if (!positive) {
        inClass = !inClass;
    }
    if (!inClass) {
        return 0;
    }
    ctx.pos += backward ? -1 : 1;
    return 1;
}

int CPosixNode::MatchNext(CMatchContext& ctx) const {
    // A single byte has only one way: undoing the one-position move leaves `pos` as it was before
    // `Match`.
    ctx.pos += backward ? 1 : -1;
    return 0;
}
