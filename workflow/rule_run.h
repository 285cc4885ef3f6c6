#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_replacement.h"
#include "workflow/replacement_values.h"
#include "workflow/rewrite_rule.h"

/// What one rule did in a run.
struct RuleCount {
    /// The rule's number, counted from 1.
    int number = 0;
    /// False for a disabled rule and one with an empty pattern: it left the text alone.
    bool applied = false;
    /// Matches it replaced.
    int replacements = 0;
};

/// What a page's rules made of it.
struct RulesOutcome {
    /// The rewritten text (RunRules only); the text as read when the rules failed.
    std::string text;
    /// Matches replaced by every rule together.
    int replacements = 0;
    /// Each rule in order, as far as they ran.
    std::vector<RuleCount> rules;
    /// A pattern needed more work than the engine allows on this page.
    bool stopped = false;
    /// Why the rules failed (a value that cannot be given, a must-match rule that found nothing,
    /// a stopped pattern), naming the rule; empty when they ran. Nothing is written then.
    std::string failure;
    /// RunRulesIntoFile: bytes of the page written, and the file that holds it; none when
    /// nothing was written.
    std::size_t bytes = 0;
    std::optional<FileIdentity> written;

    bool Failed() const { return !failure.empty(); }
};

/// Runs `rules` over `text` in order, each on the text the one before it left, with the values
/// of `sources` put into their replacements first. A disabled rule or one with an empty pattern
/// changes nothing. Failures come back in the outcome.
RulesOutcome RunRules(std::string text, const std::vector<RewriteRule>& rules,
                      const ValueSources& sources);

/// RunRules with the new page going into the file at `targetPath`, replaced in one step (see
/// CFileReplacement); the last rule writes straight into the file, so that with one rule the page
/// is never held twice. `onWriting` is called just before the file is created. Rules that fail
/// write nothing; a file that cannot be written raises CFileException, and the previous file
/// stays. `durability` as for CFileReplacement.
RulesOutcome RunRulesIntoFile(
    const std::string& text, const std::vector<RewriteRule>& rules, const ValueSources& sources,
    const std::string& targetPath, const std::function<void()>& onWriting,
    CFileReplacement::Durability durability = CFileReplacement::Durability::Synced);

/// "rule 2 (\"pattern\")": how a reason names a rule.
std::string NameOfRule(int number, const std::string& pattern);
