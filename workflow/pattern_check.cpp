/*
 * Checks rule patterns for malformed constructs through FindPatternFindings with each rule's own
 * flags. RefusedRulesReason stops a run at the first malformed construct of any enabled, nonempty
 * rule. PatternWarnings only reports rule 1's malformed constructs as warnings.
 */
#include "workflow/pattern_check.h"

#include "workflow/rule_run.h"

std::vector<PatternFinding> RuleFindings(const RewriteRule& rule) {
    return FindPatternFindings(rule.pattern, RuleCompileFlags(rule.flags));
}

std::string RefusedRulesReason(const JobSettings& settings, bool includingFirst) {
    const std::vector<RewriteRule> rules = RulesOf(settings);
    // Starting at index 1 skips rule 1.
    for (std::size_t index = includingFirst ? 0 : 1; index < rules.size(); ++index) {
        const RewriteRule& rule = rules[index];
        // Disabled rules and empty patterns never run, so they are not judged.
        if (!rule.enabled || rule.pattern.empty()) {
            continue;
        }
        for (const PatternFinding& finding : RuleFindings(rule)) {
            if (finding.kind == FindingKind::Malformed) {
                // index + 1 turns the zero-based index into the rule's number.
                return "The pattern of " + NameOfRule(static_cast<int>(index) + 1, rule.pattern) +
                       " is malformed at " + DescribeFinding(finding) +
                       "; nothing was written or uploaded.";
            }
        }
    }
    return {};
}

std::vector<std::string> PatternWarnings(const JobSettings& settings) {
    std::vector<std::string> warnings;
    // Warnings come only when the replacement is on and rule 1 has a pattern.
    if (settings.replaceEnabled == 0 || settings.pattern.empty()) {
        return warnings;
    }
    const std::vector<RewriteRule> rules = RulesOf(settings);
    // The findings come from RulesOf's first rule, while the warning names the rule by
    // settings.pattern.
    for (const PatternFinding& finding : RuleFindings(rules.front())) {
        if (finding.kind == FindingKind::Malformed) {
            warnings.push_back("Warning: the pattern of " + NameOfRule(1, settings.pattern) +
                               " is malformed at " + DescribeFinding(finding));
        }
    }
    return warnings;
}
