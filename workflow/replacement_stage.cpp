#include "workflow/replacement_stage.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include "regex/regex.h"

namespace {

int RequireIntLength(const std::string& text, const char* what) {
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        throw std::length_error(std::string("The ") + what + " is too long for the replacement.");
    }
    return static_cast<int>(text.size());
}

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

/// Replaces the matches of `pattern` in `text` (the first only when `mode` is exactly "Once"),
/// the new text going to `output` (a CReplaceSink, or a string whose storage is reused). A text
/// too long for the engine, or a new text that would be, raises std::length_error.
template <class Output>
ReplaceOutcome ReplaceMatches(const std::string& text, const std::string& pattern,
                              const std::string& replacement, const std::string& mode,
                              int compileFlags, Output& output, int& replacements) {
    const int count = mode == "Once" ? 1 : -1;
    const int textLength = RequireIntLength(text, "source text");
    const int replacementLength = RequireIntLength(replacement, "replacement text");
    CRegex regex(pattern.c_str(), compileFlags);
    if (const std::optional<CWorkLimits> limits = CurrentLimits()) {
        regex.SetWorkLimits(*limits);
    }
    CMatchResult result;
    const ReplaceOutcome ended =
        regex.ReplaceInto(output, text.data(), textLength, replacement.data(), replacementLength,
                          -1, count, &result, nullptr);
    if (ended == ReplaceOutcome::kTooLong) {
        throw std::length_error("The rewritten page would be too long.");
    }
    replacements = ended == ReplaceOutcome::kDone ? ReplacementsMade(result) : 0;
    return ended;
}

}  // namespace

std::optional<CWorkLimits> SetReplacementWorkLimits(std::optional<CWorkLimits> limits) {
    std::lock_guard<std::mutex> lock(LimitsMutex());
    std::optional<CWorkLimits> previous = ChosenLimits();
    ChosenLimits() = limits;
    return previous;
}

ReplacementResult RunReplacement(std::string text, const std::string& pattern,
                                 const std::string& replacement, const std::string& mode,
                                 int compileFlags) {
    ReplacementResult outcome;
    const ReplacementCount counted =
        RunReplacementInto(text, outcome.text, pattern, replacement, mode, compileFlags);
    outcome.replacements = counted.replacements;
    outcome.stopped = counted.stopped;
    if (!counted.rewritten) {
        outcome.text = std::move(text);
    }
    return outcome;
}

ReplacementCount RunReplacementInto(const std::string& text, std::string& output,
                                    const std::string& pattern, const std::string& replacement,
                                    const std::string& mode, int compileFlags) {
    ReplacementCount outcome;
    switch (ReplaceMatches(text, pattern, replacement, mode, compileFlags, output,
                           outcome.replacements)) {
        case ReplaceOutcome::kDone:
            outcome.rewritten = true;
            break;
        case ReplaceOutcome::kWorkLimitReached:
            outcome.stopped = true;
            break;
        case ReplaceOutcome::kTooLong:
        case ReplaceOutcome::kEmptyRegex:
            break;
    }
    return outcome;
}

FileReplacementResult RunReplacementIntoFile(const std::string& text, const std::string& pattern,
                                             const std::string& replacement,
                                             const std::string& mode, const std::string& targetPath,
                                             const std::function<void()>& onWriting,
                                             int compileFlags,
                                             CFileReplacement::Durability durability) {
    /// Sends the new text into the target's new content; the file is created only once every
    /// match is found, so a stopped replacement leaves no trace.
    class FileSink : public CReplaceSink {
    public:
        FileSink(const std::string& path, const std::function<void()>& onWriting,
                 CFileReplacement::Durability durability)
            : path_(path), onWriting_(onWriting), durability_(durability) {}
        void Begin(std::int64_t newLength) override {
            if (onWriting_) {
                onWriting_();
            }
            length = static_cast<std::size_t>(newLength);
            file.emplace(path_, durability_);
        }
        void Append(const char* bytes, int length) override {
            file->Write(bytes, static_cast<std::size_t>(length));
        }
        std::optional<CFileReplacement> file;
        std::size_t length = 0;

    private:
        const std::string& path_;
        const std::function<void()>& onWriting_;
        CFileReplacement::Durability durability_;
    };
    FileReplacementResult outcome;
    FileSink sink(targetPath, onWriting, durability);
    switch (ReplaceMatches(text, pattern, replacement, mode, compileFlags, sink,
                           outcome.replacements)) {
        case ReplaceOutcome::kDone:
            outcome.written = sink.file->Commit();
            outcome.bytes = sink.length;
            return outcome;
        case ReplaceOutcome::kWorkLimitReached:
            outcome.stopped = true;
            outcome.bytes = text.size();
            return outcome;
        case ReplaceOutcome::kTooLong:
        case ReplaceOutcome::kEmptyRegex:
            break;
    }
    // Only an empty pattern gets here: the page is written as read.
    if (onWriting) {
        onWriting();
    }
    ReplaceFileContent(targetPath, text.data(), text.size(), &outcome.written, durability);
    outcome.bytes = text.size();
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
