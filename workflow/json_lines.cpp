/*
 * Turns text, times and key/value pairs into JSON text for one-line records. JsonString walks the
 * text one UTF-8 sequence at a time: it copies valid multi-byte sequences, escapes quotes,
 * backslashes and control bytes, and writes any byte that starts no valid sequence as an escaped
 * backslash followed by x and two hex digits. JsonObject grows one string that starts as "{". Each
 * Add writes a comma when needed, then the key and the value, and Text closes the object without
 * changing it, so more keys can still follow.
 */
#include "workflow/json_lines.h"

#include <cstdio>

namespace {

/// The length of the valid UTF-8 sequence that starts `text` at `at`, or 0 when the byte there
/// starts none (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF, cut
/// short).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    // byte(i) reads at + i without a bounds check, so the caller must pass at < text.size().
    // byte(1) and later bytes are read only after the length test below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The second byte's range narrows for some leads: after 0xE0 it must be at least 0xA0 (no
        // overlong form), after 0xED at most 0x9F (no surrogates), after 0xF0 at least 0x90, and
        // after 0xF4 at most 0x8F (nothing past U+10FFFF).
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The bounds test comes first, so a sequence cut short by the end of the text returns 0 before
    // any byte beyond it is read.
    if (at + length > text.size() || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    json.reserve(text.size() + 2);
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        const std::size_t length = Utf8SequenceLength(text, at);
        char escaped[8];
        // Only the failing byte is escaped and the walk moves on by one byte, so the bytes after
        // it are tried as new sequences. A lone 0xE9 becomes \\xe9 in the JSON text, which a JSON
        // reader decodes to \xe9.
        if (length == 0) {
            std::snprintf(escaped, sizeof escaped, "\\\\x%02x", c);
            json += escaped;
            ++at;
            continue;
        }
        if (length > 1) {
            json.append(text.substr(at, length));
            at += length;
            continue;
        }
        switch (c) {
            case '"':
                json += "\\\"";
                break;
            case '\\':
                json += "\\\\";
                break;
            case '\n':
                json += "\\n";
                break;
            case '\r':
                json += "\\r";
                break;
            case '\t':
                json += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    json += escaped;
                } else {
                    json += static_cast<char>(c);
                }
        }
        ++at;
    }
    return json + "\"";
}

std::string IsoTimestamp(std::time_t moment) {
    std::tm parts{};
    localtime_r(&moment, &parts);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    // tm_gmtoff is seconds east of UTC. The sign is written separately and the magnitude is split
    // into hours and minutes, so -12600 gives "-03:30" and 3600 gives "+01:00".
    const long offset = parts.tm_gmtoff;
    // Zones lie within a day of UTC.
    const int minutes = static_cast<int>((offset < 0 ? -offset : offset) / 60 % (24 * 60));
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return std::string(text) + zone;
}

void JsonObject::Key(std::string_view key) {
    // Anything more than the opening "{" means a member already exists, so a comma separates it
    // from the new key.
    if (text_.size() > 1) {
        text_ += ',';
    }
    text_ += JsonString(key);
    text_ += ':';
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view text) {
    Key(key);
    text_ += JsonString(text);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, std::int64_t number) {
    Key(key);
    text_ += std::to_string(number);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, bool value) {
    Key(key);
    text_ += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, const std::optional<std::string>& text) {
    // An empty optional writes null rather than an empty string.
    return text ? Add(key, std::string_view(*text)) : AddNull(key);
}

JsonObject& JsonObject::Add(std::string_view key, const std::vector<std::string>& texts) {
    Key(key);
    text_ += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        text_ += (i == 0 ? "" : ",") + JsonString(texts[i]);
    }
    text_ += ']';
    return *this;
}

// json is appended unchecked, so the caller must pass complete, valid JSON.
JsonObject& JsonObject::AddRaw(std::string_view key, std::string_view json) {
    Key(key);
    text_.append(json);
    return *this;
}

JsonObject& JsonObject::AddNull(std::string_view key) {
    Key(key);
    text_ += "null";
    return *this;
}
