#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Machine-readable output: one JSON object per line (JSON Lines), as --json prints and the web
/// hooks post.

/// `text` as a JSON string, quotes included. Quotes, backslashes and control characters are
/// escaped the JSON way ("\n", "\u001b"); valid UTF-8 passes as it is. A byte that is not part
/// of valid UTF-8 (a file name in Latin-1, say) cannot travel in JSON and is written as the
/// six characters "\\xNN" (a backslash, then x and two lower-case hex digits), as the window
/// shows such bytes.
std::string JsonString(std::string_view text);

/// `moment` in local time as ISO 8601 with the offset from UTC: "2026-12-13T03:00:00+01:00".
std::string IsoTimestamp(std::time_t moment);

/// One JSON object built key by key, in the order the keys are added.
class JsonObject {
public:
    JsonObject& Add(std::string_view key, std::string_view text);
    JsonObject& Add(std::string_view key, const char* text) {
        return Add(key, std::string_view(text));
    }
    JsonObject& Add(std::string_view key, const std::string& text) {
        return Add(key, std::string_view(text));
    }
    JsonObject& Add(std::string_view key, std::int64_t number);
    JsonObject& Add(std::string_view key, int number) {
        return Add(key, static_cast<std::int64_t>(number));
    }
    JsonObject& Add(std::string_view key, bool value);
    /// A string, or null when `text` holds none.
    JsonObject& Add(std::string_view key, const std::optional<std::string>& text);
    JsonObject& Add(std::string_view key, const std::vector<std::string>& texts);
    /// `json` as it is: an object or array built elsewhere.
    JsonObject& AddRaw(std::string_view key, std::string_view json);
    JsonObject& AddNull(std::string_view key);

    /// The object on one line, without a line feed.
    std::string Text() const { return text_ + "}"; }

private:
    void Key(std::string_view key);
    std::string text_ = "{";
};
