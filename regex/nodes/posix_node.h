#pragma once

#include "regex/base/byte_set.h"
#include "regex/nodes/node.h"

/// Matches one character of a named class such as :alpha: (or, negated, one outside it).
///
/// The class tests are those of the "C" locale applied to the byte's unsigned value, so the
/// result never depends on the user's locale: bytes 0x80 to 0xFF belong to no class. An
/// unrecognised class name gives a node that never matches, negated or not. Pushes nothing on
/// `backtrackStack`.
class CPosixNode : public CNode {
public:
    /// One named class: the name with its closing colon, and its test.
    struct ClassEntry {
        const char* name;
        int length;
        int (*test)(int c);
    };
    /// The named classes in lookup order.
    static const ClassEntry kClassTable[13];

    /// The class test, given a byte's unsigned value; null when the name was not recognised.
    int (*classify)(int c) = nullptr;
    /// Nonzero: right-to-left (examines the character before `pos`).
    int backward = 0;
    /// 0: the class is negated.
    int positive = 1;
    /// Nonzero once `Compile` has filled `matchedBytes` (see regex/compiler/plan_search.cpp):
    /// matching then looks the byte up instead of testing the members one by one.
    int hasMatchedBytes = 0;
    /// Every byte this node matches, negation applied.
    CByteSet matchedBytes;

    /// `classText` is NUL-terminated and runs from the opening colon up to, not including, the
    /// closing bracket, e.g. ":alpha:" or ":^digit:". After an optional "^" the name is compared
    /// with each table entry over the entry's length, closing colon included, case-sensitively;
    /// the first entry that matches gives `classify`.
    CPosixNode(const char* classText, int backward);
    /// The same for a class text of `length` characters that need not be NUL-terminated.
    CPosixNode(const char* classText, int length, int backward);

    int Match(CMatchContext& ctx) const override;
    int MatchNext(CMatchContext& ctx) const override;

    /// The test of the class "blank:": space and tab only.
    static int IsBlank(int c);
    static int IsAlnum(int c);
    static int IsAlpha(int c);
    /// 0 to 127.
    static int IsAscii(int c);
    static int IsCntrl(int c);
    static int IsDigit(int c);
    static int IsGraph(int c);
    static int IsLower(int c);
    static int IsPrint(int c);
    static int IsPunct(int c);
    /// Space, tab, line feed, vertical tab, form feed and carriage return.
    static int IsSpace(int c);
    static int IsUpper(int c);
    static int IsXdigit(int c);

    /// The test of the class named at `name` (`length` characters available), or null.
    static int (*FindClass(const char* name, int length))(int c);
};
