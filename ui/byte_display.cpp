/*
 * Shows arbitrary bytes as HTML and finds cut points that do not split UTF-8 characters.
 * BytesToHtml walks the bytes and, at each position, uses ValidSequenceLength to decide whether a
 * whole valid character starts there. A valid character is copied or entity-escaped. Anything else
 * becomes a marked escape, and the walk moves on by one byte.
 */
#include "ui/byte_display.h"

#include <cstdio>

namespace {

/// The length of the valid UTF-8 sequence at the start of `bytes`, or 0 when it is not one:
/// overlong forms, surrogates and code points past U+10FFFF are not valid.
std::size_t ValidSequenceLength(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned min = 0;
    unsigned code = 0;
    // Lead bytes C0 and C1 could only start overlong two-byte forms, and F5 to FF could only start
    // code points past U+10FFFF, so the branches below reject them at once.
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is invalid.
    if (bytes.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // For example, E0 80 80 decodes to 0, below 0x800, so it is overlong; ED A0 80 decodes to
    // 0xD800, a surrogate.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace

QString BytesToHtml(std::string_view bytes) {
    QString html;
    html.reserve(static_cast<qsizetype>(bytes.size() + bytes.size() / 8));
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = ValidSequenceLength(bytes.substr(i));
        if (length == 0) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(bytes[i]));
            html += QStringLiteral("<span class=\"byte\">") + QLatin1String(escaped) +
                    QStringLiteral("</span>");
            // Only one byte is consumed, so each byte of a broken sequence gets its own escape and
            // its own chance to start a valid character.
            ++i;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (length == 1) {
            if (c == '\t' || c == '\n') {
                html += QLatin1Char(static_cast<char>(c));
            } else if (c < 0x20 || c == 0x7F) {
                // Marked like an invalid byte: fonts seldom have the control pictures.
                char escaped[8];
                // NUL gets the shorter "\0"; every other control byte gets its hex code.
                std::snprintf(escaped, sizeof escaped, c == 0 ? "\\0" : "\\x%02X", c);
                html += QStringLiteral("<span class=\"byte\">") + QLatin1String(escaped) +
                        QStringLiteral("</span>");
            } else if (c == '<') {
                html += QStringLiteral("&lt;");
            } else if (c == '>') {
                html += QStringLiteral("&gt;");
            } else if (c == '&') {
                html += QStringLiteral("&amp;");
            } else if (c == '"') {
                html += QStringLiteral("&quot;");
            } else {
                html += QLatin1Char(static_cast<char>(c));
            }
        } else {
            html += QString::fromUtf8(bytes.data() + i, static_cast<qsizetype>(length));
        }
        i += length;
    }
    return html;
}

// Example: for 61 C3 A9 and length 2, byte 2 is a continuation byte, so the cut steps back to 1;
// byte 1 is a lead byte, so the result is 1 and the two-byte character is kept whole.
std::size_t Utf8BoundaryBefore(std::string_view bytes, std::size_t length) {
    if (length >= bytes.size()) {
        return bytes.size();
    }
    // Step back over at most three continuation bytes to the start of the cut sequence.
    std::size_t cut = length;
    for (int step = 0; step < 3 && cut > 0; ++step) {
        if ((static_cast<unsigned char>(bytes[cut]) & 0xC0) != 0x80) {
            return cut;
        }
        --cut;
    }
    // After three continuation bytes no valid sequence can still be open, so a longer run of
    // continuation bytes leaves the cut where it was asked.
    return (static_cast<unsigned char>(bytes[cut]) & 0xC0) != 0x80 ? cut : length;
}
