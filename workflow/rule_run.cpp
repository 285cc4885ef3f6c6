#include "workflow/rule_run.h"

#include <utility>

#include "platform/page_buffer.h"
#include "workflow/replacement_stage.h"

namespace {

/// A rule ready to run: its replacement with the values put in.
struct PreparedRule {
    int number = 0;
    const RewriteRule* rule = nullptr;
    std::string replacement;
};

bool Applies(const RewriteRule& rule) {
    return rule.enabled && !rule.pattern.empty();
}

/// The rules that change the text, their values put in; none after setting the failure when a
/// value cannot be given (no rule has run by then).
std::optional<std::vector<PreparedRule>> Prepare(const std::vector<RewriteRule>& rules,
                                                 const ValueSources& sources,
                                                 RulesOutcome& outcome) {
    std::vector<PreparedRule> prepared;
    for (std::size_t index = 0; index < rules.size(); ++index) {
        const int number = static_cast<int>(index) + 1;
        outcome.rules.push_back({number, Applies(rules[index]), 0});
        if (!Applies(rules[index])) {
            continue;
        }
        try {
            prepared.push_back({number, &rules[index],
                                ExpandReplacementValues(rules[index].replacement, sources)});
        } catch (const ReplacementValueError& error) {
            outcome.failure = "The replacement of " + NameOfRule(number, rules[index].pattern) +
                              " cannot be made: " + error.what() +
                              "; nothing was written or uploaded.";
            return std::nullopt;
        }
    }
    return prepared;
}

/// Takes the count of `rule` into the outcome; false after setting the failure when the rule
/// was stopped or had to match and did not.
bool Counted(const PreparedRule& rule, int replacements, bool stopped, RulesOutcome& outcome) {
    if (stopped) {
        outcome.stopped = true;
        outcome.failure = StoppedPatternReason(rule.rule->pattern);
        return false;
    }
    outcome.rules[static_cast<std::size_t>(rule.number - 1)].replacements = replacements;
    outcome.replacements += replacements;
    if (rule.rule->mustMatch && replacements == 0) {
        outcome.failure = NameOfRule(rule.number, rule.rule->pattern) +
                          " must match but found nothing; nothing was written or uploaded.";
        return false;
    }
    return true;
}

/// Two strings that the rules run between, each rule reading the page from one and writing
/// its rewrite into the other: the text as read is never changed nor copied, and the strings'
/// storage is reused from rule to rule, so that ten rules over a large page cost two
/// allocations of it rather than ten.
struct PageBuffers {
    explicit PageBuffers(const std::string& read) : read(read) {}

    /// The page after the rules so far.
    const std::string& Page() const { return current < 0 ? read : strings[current]; }
    /// The string the page is not in, where the next rule writes; room for the page as read
    /// and an eighth more is made in it once, so that a page that grows a little never moves.
    std::string& Other() {
        std::string& other = strings[OtherIndex()];
        ReservePageBuffer(other, read.size() + read.size() / 8 + 64);
        return other;
    }
    /// The page is now in Other().
    void Advance() { current = OtherIndex(); }
    /// Lets go of the string the page is not in.
    void ReleaseOther() { strings[OtherIndex()] = std::string(); }
    /// The page, taken over from the strings or from `readText`, the text as read.
    std::string Take(std::string& readText) {
        return current < 0 ? std::move(readText) : std::move(strings[current]);
    }

private:
    int OtherIndex() const { return current == 0 ? 1 : 0; }

    const std::string& read;
    std::string strings[2];
    /// Which string holds the page; -1 while it is still the text as read.
    int current = -1;
};

/// Runs `rules` from `first` up to, not including, `last` over the page in `buffers`.
bool RunInMemory(PageBuffers& buffers, const std::vector<PreparedRule>& rules, std::size_t first,
                 std::size_t last, RulesOutcome& outcome) {
    for (std::size_t index = first; index < last; ++index) {
        const PreparedRule& rule = rules[index];
        std::string& into = buffers.Other();
        const ReplacementCount result =
            RunReplacementInto(buffers.Page(), into, rule.rule->pattern, rule.replacement,
                               rule.rule->mode, RuleCompileFlags(rule.rule->flags));
        if (!Counted(rule, result.replacements, result.stopped, outcome)) {
            return false;
        }
        if (result.rewritten) {
            buffers.Advance();
        }
    }
    return true;
}

}  // namespace

std::string NameOfRule(int number, const std::string& pattern) {
    return "rule " + std::to_string(number) + " (\"" + pattern + "\")";
}

RulesOutcome RunRules(std::string text, const std::vector<RewriteRule>& rules,
                      const ValueSources& sources) {
    RulesOutcome outcome;
    const std::optional<std::vector<PreparedRule>> prepared = Prepare(rules, sources, outcome);
    if (!prepared) {
        outcome.text = std::move(text);
        return outcome;
    }
    PageBuffers buffers(text);
    if (!RunInMemory(buffers, *prepared, 0, prepared->size(), outcome)) {
        // The text as read is untouched: it is what a failed run gives back.
        outcome.replacements = 0;
        outcome.text = std::move(text);
        return outcome;
    }
    outcome.text = buffers.Take(text);
    return outcome;
}

RulesOutcome RunRulesIntoFile(const std::string& text, const std::vector<RewriteRule>& rules,
                              const ValueSources& sources, const std::string& targetPath,
                              const std::function<void()>& onWriting,
                              CFileReplacement::Durability durability) {
    RulesOutcome outcome;
    const std::optional<std::vector<PreparedRule>> prepared = Prepare(rules, sources, outcome);
    if (!prepared) {
        return outcome;
    }
    const auto writeWhole = [&](const std::string& page) {
        if (onWriting) {
            onWriting();
        }
        FileIdentity written;
        ReplaceFileContent(targetPath, page.data(), page.size(), &written, durability);
        outcome.written = written;
        outcome.bytes = page.size();
    };
    if (prepared->empty()) {
        writeWhole(text);
        return outcome;
    }
    // The last rule writes into the file, unless it must match: its count is known only once it
    // ran, and a rule that found nothing must leave no file behind.
    const bool lastIntoFile = !prepared->back().rule->mustMatch;
    const std::size_t inMemory = prepared->size() - (lastIntoFile ? 1 : 0);
    PageBuffers buffers(text);
    if (!RunInMemory(buffers, *prepared, 0, inMemory, outcome)) {
        return outcome;
    }
    // The string the page is not in is no longer needed: let it go before the file is written.
    buffers.ReleaseOther();
    const std::string& page = buffers.Page();
    if (!lastIntoFile) {
        writeWhole(page);
        return outcome;
    }
    const PreparedRule& last = prepared->back();
    const FileReplacementResult written = RunReplacementIntoFile(
        page, last.rule->pattern, last.replacement, last.rule->mode, targetPath, onWriting,
        RuleCompileFlags(last.rule->flags), durability);
    if (!Counted(last, written.replacements, written.stopped, outcome)) {
        return outcome;
    }
    outcome.written = written.written;
    outcome.bytes = written.bytes;
    return outcome;
}
