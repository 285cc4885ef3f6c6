#include "workflow/replacement_stage.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "regex/regex.h"

namespace {

int RequireIntLength(const std::string& text, const char* what) {
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        throw std::length_error(std::string("The ") + what + " is too long for the replacement.");
    }
    return static_cast<int>(text.size());
}

struct FreeDeleter {
    void operator()(char* block) const { std::free(block); }
};

}  // namespace

std::string RunReplacementStage(const std::string& text, const std::string& pattern,
                                const std::string& replacement, const std::string& mode) {
    const int count = mode == "Once" ? 1 : -1;
    const int textLength = RequireIntLength(text, "source text");
    const int replacementLength = RequireIntLength(replacement, "replacement text");
    const CRegex regex(pattern.c_str(), 0);
    int outLength = 0;
    const std::unique_ptr<char, FreeDeleter> output(
        regex.Replace(text.data(), textLength, replacement.data(), replacementLength, &outLength,
                      -1, count, nullptr, nullptr));
    if (!output) {
        // Only an empty regex gives no text; a compiled pattern always does.
        return text;
    }
    return std::string(output.get(), static_cast<std::size_t>(outLength));
}
