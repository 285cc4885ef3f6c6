#pragma once

#include <string>
#include <string_view>

/// `text` with every control byte written out, so that a file name, a pattern or a server's
/// reply quoted in a reason shows as one readable line on a terminal or in a window: a carriage
/// return, line feed and tab as "\r", "\n" and "\t", the other control bytes (escape, DEL, ...)
/// as "\xNN" with two lower-case hex digits, and the control characters U+0080 to U+009F as the
/// two escaped bytes of their UTF-8 ("\xc2\x9b"). Every other byte, backslashes and UTF-8
/// included, comes back as it is.
std::string PrintableText(std::string_view text);
