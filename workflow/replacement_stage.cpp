#include "workflow/replacement_stage.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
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

/// The replacements made, from the statistics that follow the last match in a Replace result:
/// output length, replacements made, and the span of the latest replacement.
int ReplacementsMade(const CMatchResult& result) {
    return result.Count() >= 4 ? result.GetAt(result.Count() - 3, 0) : 0;
}

std::mutex& LimitsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<CWorkLimits>& ChosenLimits() {
    static std::optional<CWorkLimits> limits;
    return limits;
}

/// The work limits a replacement runs under; read by whichever thread runs the update.
std::optional<CWorkLimits> CurrentLimits() {
    std::lock_guard<std::mutex> lock(LimitsMutex());
    return ChosenLimits();
}

}  // namespace

std::optional<CWorkLimits> SetReplacementWorkLimits(std::optional<CWorkLimits> limits) {
    std::lock_guard<std::mutex> lock(LimitsMutex());
    std::optional<CWorkLimits> previous = ChosenLimits();
    ChosenLimits() = limits;
    return previous;
}

ReplacementResult RunReplacement(const std::string& text, const std::string& pattern,
                                 const std::string& replacement, const std::string& mode) {
    const int count = mode == "Once" ? 1 : -1;
    const int textLength = RequireIntLength(text, "source text");
    const int replacementLength = RequireIntLength(replacement, "replacement text");
    CRegex regex(pattern.c_str(), 0);
    if (const std::optional<CWorkLimits> limits = CurrentLimits()) {
        regex.SetWorkLimits(*limits);
    }
    int outLength = 0;
    CMatchResult result;
    ReplaceOutcome ended = ReplaceOutcome::kDone;
    const std::unique_ptr<char, FreeDeleter> output(
        regex.Replace(text.data(), textLength, replacement.data(), replacementLength, &outLength,
                      -1, count, &result, nullptr, &ended));
    ReplacementResult outcome;
    switch (ended) {
        case ReplaceOutcome::kDone:
            break;
        case ReplaceOutcome::kWorkLimitReached:
            outcome.text = text;
            outcome.stopped = true;
            return outcome;
        case ReplaceOutcome::kTooLong:
            throw std::length_error("The rewritten page would be too long.");
        case ReplaceOutcome::kEmptyRegex:
            // Only an empty regex gives no text; a compiled pattern always does.
            outcome.text = text;
            return outcome;
    }
    outcome.text.assign(output.get(), static_cast<std::size_t>(outLength));
    outcome.replacements = ReplacementsMade(result);
    return outcome;
}

std::string RunReplacementStage(const std::string& text, const std::string& pattern,
                                const std::string& replacement, const std::string& mode) {
    return RunReplacement(text, pattern, replacement, mode).text;
}

std::string StoppedPatternReason(const std::string& pattern) {
    return "The pattern \"" + pattern +
           "\" needed too much work on this page and was stopped; nothing was written or "
           "uploaded.";
}
