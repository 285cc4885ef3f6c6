/*
 * Copies text byte by byte, writing control bytes out as escapes so the result prints as one line.
 * Only a 0xc2 byte looks at the byte after it, to catch the two-byte UTF-8 controls.
 */
#include "platform/printable_text.h"

#include <cstdio>

std::string PrintableText(std::string_view text) {
    std::string printable;
    printable.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        char escape[16];
        if (c == '\r') {
            printable += "\\r";
        } else if (c == '\n') {
            printable += "\\n";
        } else if (c == '\t') {
            printable += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            printable += escape;
        } else if (byte == 0xc2 && at + 1 < text.size() &&
                   static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[at + 1]) <= 0x9f) {
            // U+0080 to U+009F are control characters too: a terminal takes U+009B as the
            // start of an escape sequence.
            std::snprintf(escape, sizeof escape, "\\xc2\\x%02x",
                          static_cast<unsigned char>(text[++at]));
            printable += escape;
        } else {
            // A 0xc2 at the very end, or one followed by a byte outside 0x80 to 0x9f, is copied
            // unchanged here.
            printable += c;
        }
    }
    return printable;
}
