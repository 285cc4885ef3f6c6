#include "platform/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(PrintableTextTest, WritesOutControlBytesAndKeepsEverythingElse) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/site/index.html", "/srv/site/index.html"},
        {"in\rdex", "in\\rdex"},
        {"reply\r\nbye\tnow", "reply\\r\\nbye\\tnow"},
        {"\x1b[2Jcleared", "\\x1b[2Jcleared"},
        {"nul\0bell\a del\x7f"s, "nul\\x00bell\\x07 del\\x7f"},
        // A pattern keeps its backslashes; UTF-8 and quotes stay as they are.
        {"\\b2025\\b \"Grüße\"", "\\b2025\\b \"Grüße\""},
        // U+009B (a terminal's escape sequence start) and U+0085; U+00A0 is no control.
        {"a\xc2\x9b"
         "2Jb\xc2\x85 \xc2\xa0",
         "a\\xc2\\x9b"
         "2Jb\\xc2\\x85 \xc2\xa0"},
        {"cut \xc2", "cut \xc2"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrintableText(c.text), c.expected) << c.expected;
    }
}

}  // namespace
