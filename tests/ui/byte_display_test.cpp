// Bytes shown as text in the preview: nothing is dropped, nothing undecodable is hidden.
#include "ui/byte_display.h"

#include <gtest/gtest.h>

namespace {

// A byte that cannot be shown as text becomes an escape inside this span, and a closing </span>
// follows each such byte, one span per byte.
const char* const kByte = "<span class=\"byte\">";

TEST(BytesToHtmlTest, ShowsEveryByteAndMarksWhatIsNotText) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string html;
    };
    const std::string mark(kByte);
    // The cases cover each way a byte stays out of text: control bytes other than tab and line
    // feed, DEL, bytes that cannot start UTF-8, overlong forms, surrogates, and a sequence cut
    // short at the end. Valid multi-byte characters pass through unchanged.
    const Case cases[] = {
        {"plain text", "a b", "a b"},
        {"markup escaped", "<a href=\"x\">&</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"},
        {"Chinese and a four-byte character", "潮汐 \xF0\x9F\x8C\x8A", "潮汐 \xF0\x9F\x8C\x8A"},
        {"NUL", std::string("a\0b", 3), "a" + mark + "\\0</span>b"},
        {"control byte and DEL", "\x01\x7F", mark + "\\x01</span>" + mark + "\\x7F</span>"},
        {"tab and line feed kept", "a\tb\nc", "a\tb\nc"},
        {"invalid byte", "a\xFF", "a" + mark + "\\xFF</span>"},
        {"overlong slash", "\xC0\xAF", mark + "\\xC0</span>" + mark + "\\xAF</span>"},
        {"surrogate", "\xED\xA0\x80",
         mark + "\\xED</span>" + mark + "\\xA0</span>" + mark + "\\x80</span>"},
        {"sequence cut at the end", "a\xE6\xBD",
         "a" + mark + "\\xE6</span>" + mark + "\\xBD</span>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BytesToHtml(c.bytes).toStdString(), c.html) << c.name;
    }
}

TEST(Utf8BoundaryBeforeTest, NeverCutsInsideACharacter) {
    // 'a' is at byte 0, the character takes bytes 1 to 3, 'b' is at byte 4, and the length is 5.
    const std::string text = "a潮b";  // 'a', three bytes, 'b'
    // Lengths 2 and 3 fall inside the character, so they go back to 1. A length past the end, such
    // as 9, comes back as the full 5.
    const std::pair<std::size_t, std::size_t> cases[] = {
        {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}, {5, 5}, {9, 5},
    };
    for (const auto& [length, expected] : cases) {
        EXPECT_EQ(Utf8BoundaryBefore(text, length), expected) << length;
    }
}

}  // namespace
