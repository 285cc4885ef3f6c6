#include "workflow/rule_run.h"

#include <utility>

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

/// Runs `rules` from `first` up to, not including, `last` over `text`.
bool RunInMemory(std::string& text, const std::vector<PreparedRule>& rules, std::size_t first,
                 std::size_t last, RulesOutcome& outcome) {
    for (std::size_t index = first; index < last; ++index) {
        const PreparedRule& rule = rules[index];
        ReplacementResult result =
            RunReplacement(std::move(text), rule.rule->pattern, rule.replacement, rule.rule->mode,
                           RuleCompileFlags(rule.rule->flags));
        text = std::move(result.text);
        if (!Counted(rule, result.replacements, result.stopped, outcome)) {
            return false;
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
    std::string original;
    const bool keepOriginal = prepared->size() > 1;
    if (keepOriginal) {
        original = text;  // a later rule that fails gives back the page as read
    }
    if (!RunInMemory(text, *prepared, 0, prepared->size(), outcome)) {
        outcome.replacements = 0;
        outcome.text = keepOriginal ? std::move(original) : std::move(text);
        return outcome;
    }
    outcome.text = std::move(text);
    return outcome;
}

RulesOutcome RunRulesIntoFile(const std::string& text, const std::vector<RewriteRule>& rules,
                              const ValueSources& sources, const std::string& targetPath,
                              const std::function<void()>& onWriting) {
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
        ReplaceFileContent(targetPath, page.data(), page.size(), &written);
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
    const std::string* page = &text;
    std::string rewritten;
    if (inMemory > 0) {
        rewritten = text;
        if (!RunInMemory(rewritten, *prepared, 0, inMemory, outcome)) {
            return outcome;
        }
        page = &rewritten;
    }
    if (!lastIntoFile) {
        writeWhole(*page);
        return outcome;
    }
    const PreparedRule& last = prepared->back();
    const FileReplacementResult written =
        RunReplacementIntoFile(*page, last.rule->pattern, last.replacement, last.rule->mode,
                               targetPath, onWriting, RuleCompileFlags(last.rule->flags));
    if (!Counted(last, written.replacements, written.stopped, outcome)) {
        return outcome;
    }
    outcome.written = written.written;
    outcome.bytes = written.bytes;
    return outcome;
}
