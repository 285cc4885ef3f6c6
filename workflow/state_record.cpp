/*
 * Finds the first line of a key=value record that starts with "key=" and returns the rest of that
 * line.
 */
#include "workflow/state_record.h"

std::string RecordField(const std::string& text, const std::string& key) {
    const std::string prefix = key + "=";
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        // Only the first matching line counts, and "a=" never matches a line "ab=1".
        if (text.compare(start, prefix.size(), prefix) == 0) {
            return text.substr(start + prefix.size(), end - start - prefix.size());
        }
        start = end + 1;
    }
    return {};
}
