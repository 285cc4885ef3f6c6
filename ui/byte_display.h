#pragma once

#include <QString>
#include <string_view>

/// HTML that shows `bytes` as text, escaped for a rich-text view, without dropping a byte:
/// valid UTF-8 shows as its characters; NUL as "\0", the other control bytes (except tab and
/// line feed) and every byte that is not valid UTF-8 as "\xNN", each in a marked span.
QString BytesToHtml(std::string_view bytes);

/// The length of the longest prefix of `bytes` not longer than `length` that does not end
/// inside a UTF-8 sequence, so that a cut never makes a character look invalid.
std::size_t Utf8BoundaryBefore(std::string_view bytes, std::size_t length);
