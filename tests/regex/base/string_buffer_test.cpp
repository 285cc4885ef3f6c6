/*
 * Tests CStrRef, a counted view of characters with a C string accessor, and CStrBuf, a growable
 * char buffer that keeps a zero after its count. The tests cover null and partial views, character
 * access with a default outside the view, comparison with and without case, copies sized exactly,
 * and the terminator kept by the extra slot of Append and AddChar. They also cover Detach, which
 * hands the malloc'd block to a caller who frees it, and Release.
 */
#include "regex/base/string_buffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(CStrRef, ViewsAndCharacterAccess) {
    // A null pointer gives an empty view whose CStr is still a valid empty string.
    CStrRef empty(nullptr);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_STREQ(empty.CStr(), "");

    CStrRef word("abc");
    EXPECT_EQ(word.Count(), 3);
    EXPECT_EQ(word.CharAt(3), '\0');
    // At the count or before zero, CharAt returns the default, which is '\0' when none is given.
    EXPECT_EQ(word.CharAt(3, 'x'), 'x');
    EXPECT_EQ(word.CharAt(-1, 'x'), 'x');
    EXPECT_EQ(word.CharAt(1), 'b');

    CStrRef part("abcdef", 2);
    CStrRef copy;
    copy.Assign(part);
    EXPECT_EQ(copy.Count(), 2);
    // Assign keeps the two-character count, so index 2 falls outside the copy even though the
    // source text goes on.
    EXPECT_EQ(copy.CharAt(2), '\0');
}

TEST(CStrRef, Comparisons) {
    struct Case {
        const char* view;
        const char* text;
        int compare;
        int compareNoCase;
    };
    // Against a plain text, only the view's own characters are compared, so "ab" equals "abc".
    // Otherwise the result is the difference of the first differing bytes.
    for (Case c : {Case{"ab", "abc", 0, 0}, Case{"ab", "ax", 'b' - 'x', 'b' - 'x'},
                   Case{"Name", "nAMe", 'N' - 'n', 0}, Case{"a", "b", -1, -1},
                   // Bytes above 0x7F order as negative values and are not case-folded.
                   Case{"\xE9", "a", static_cast<signed char>('\xE9') - 'a',
                        static_cast<signed char>('\xE9') - 'a'},
                   Case{"\xE9", "\xC9", 0x20, 0x20}}) {
        SCOPED_TRACE(std::string(c.view) + " vs " + c.text);
        EXPECT_EQ(CStrRef(c.view).Compare(c.text), c.compare);
        EXPECT_EQ(CStrRef(c.view).CompareNoCase(c.text), c.compareNoCase);
    }
    EXPECT_EQ(CStrRef("Year").CompareNoCase(CStrRef("YEAR")), 0);
    // Against another view both counts matter, so the shorter view is not equal.
    EXPECT_EQ(CStrRef("Year").CompareNoCase(CStrRef("Years")), 1);
    EXPECT_EQ(CStrRef("Years", 4).CompareNoCase(CStrRef("year")), 0);
}

TEST(CStrBuf, CopyConstructorTerminatesExactly) {
    CStrBuf copy("hello world", 5);
    EXPECT_EQ(copy.Count(), 5);
    // The capacity is exactly the count plus the terminator.
    EXPECT_EQ(copy.capacity, 6);
    EXPECT_STREQ(copy.CStr(), "hello");
}

TEST(CStrBuf, AppendWithExtraKeepsATerminatorOutsideTheCount) {
    CStrBuf text;
    EXPECT_STREQ(text.CStr(), "");
    text.Append("abc", 3, 1);
    text.AddChar('d', 1);
    EXPECT_EQ(text.Count(), 4);
    EXPECT_STREQ(text.CStr(), "abcd");
    // Three characters plus one extra slot still take the smallest block of 8.
    EXPECT_EQ(text.capacity, 8);

    text.PushChar('e');
    // SetCount shortens the text, and the next AddChar with an extra slot writes a new terminator
    // after 'Z'.
    text.SetCount(2);
    text.AddChar('Z', 1);
    EXPECT_STREQ(text.CStr(), "abZ");

    // Indices 3 to 5 are filled with '-', so '!' lands at index 6.
    text.EnsureIndex(5, '-');
    text.AddChar('!', 1);
    EXPECT_STREQ(text.CStr(), "abZ---!");
}

TEST(CStrBuf, DetachHandsTheBlockToTheCaller) {
    CStrBuf text;
    text.Append("page", 4, 1);
    // The buffer forgets the block and goes back to empty, and the caller now owns the block.
    char* block = text.Detach();
    EXPECT_EQ(text.Count(), 0);
    EXPECT_EQ(text.capacity, 0);
    EXPECT_STREQ(text.CStr(), "");
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "page");
    // The detached block is freed with std::free.
    std::free(block);

    // The buffer can be filled again after a detach, and Release frees what it holds.
    text.Append("again", 5, 1);
    EXPECT_STREQ(text.CStr(), "again");
    text.Release();
    EXPECT_EQ(text.Count(), 0);
    // Release left nothing behind to detach.
    EXPECT_EQ(text.Detach(), nullptr);
}
