/*
 * Moves a job's rewrite rules between JobSettings and its settings file. Rule 1 lives in the job's
 * own Replace fields and the rest in moreRules, and RulesOf and SetRules convert between that
 * split and one ordered list. ReadFurtherRules reads numbered keys from 2 up until the first
 * missing pattern key, checking flags and switches and throwing CFileException on bad values.
 * StoreFurtherRules writes them back and then clears the keys of rules past the last.
 * RuleFlagsProblem is the check reading applies to flag letters, and RuleCompileFlags turns those
 * letters into engine flags.
 */
#include "workflow/rewrite_rule.h"

#include "platform/file_exception.h"
#include "platform/profile.h"
#include "regex/regex.h"
#include "workflow/job_settings.h"
#include "workflow/settings_file.h"

namespace {

/// A flag or switch value of a rule: "0" or "1"; `fallback` when the key is missing.
bool ReadSwitch(const SettingsReader& reader, const std::string& key, bool fallback) {
    // A missing key gives `fallback`. A present value other than "0" or "1", such as "true" or an
    // empty one, throws.
    if (!reader.Has(key)) {
        return fallback;
    }
    const std::string value = reader.Value(key);
    if (value != "0" && value != "1") {
        throw CFileException(reader.Path(), "read",
                             "the value of " + key + " is \"" + value + "\"; it may be 0 or 1");
    }
    return value == "1";
}

std::string ReadFlags(const SettingsReader& reader, const std::string& key) {
    const std::string flags = reader.Value(key);
    // A problem text starts with "is", so the message reads like: the value of FLAGS2 is "q"; a
    // rule's flags are letters of imsx.
    if (const std::string problem = RuleFlagsProblem(flags); !problem.empty()) {
        throw CFileException(reader.Path(), "read", "the value of " + key + " " + problem);
    }
    return flags;
}

/// Sets `key` to `value` unless it holds its default and the file does not have it yet.
void StoreUnlessDefault(CProfileDocument& document, const std::string& key,
                        const std::string& value, const std::string& defaultValue) {
    // A key the file already holds is rewritten even when it is back at its default, so the file
    // never keeps a stale non-default value.
    if (value != defaultValue || document.GetValue(kSettingsSection, key)) {
        document.SetValue(kSettingsSection, key, value);
    }
}

}  // namespace

std::string RuleKey(const char* base, int number) {
    // RuleKey("SREPLACE", 1) gives "SREPLACE"; RuleKey("SREPLACE", 3) gives "SREPLACE3".
    return number == 1 ? std::string(base) : std::string(base) + std::to_string(number);
}

int RuleCompileFlags(const std::string& flags) {
    int compileFlags = 0;
    // Letters other than imsx are ignored here, since RuleFlagsProblem is what rejects them. A
    // repeated letter only sets its flag again.
    for (const char letter : flags) {
        switch (letter) {
            case 'i':
                compileFlags |= CASELESS;
                break;
            case 'm':
                compileFlags |= LINE_ANCHORS;
                break;
            case 's':
                compileFlags |= DOT_ALL;
                break;
            case 'x':
                compileFlags |= FREE_SPACING;
                break;
            default:
                break;
        }
    }
    return compileFlags;
}

std::string RuleFlagsProblem(const std::string& flags) {
    for (const char letter : flags) {
        // Empty flags pass, and the first bad letter reports the whole string.
        if (letter != 'i' && letter != 'm' && letter != 's' && letter != 'x') {
            return "is \"" + flags + "\"; a rule's flags are letters of imsx";
        }
    }
    return {};
}

std::vector<RewriteRule> RulesOf(const JobSettings& settings) {
    std::vector<RewriteRule> rules;
    // Rule 1 is always in the list, even with an empty pattern. Its `enabled` keeps the default of
    // true, since the job's fields hold no such switch.
    RewriteRule first;
    first.pattern = settings.pattern;
    first.replacement = settings.replacement;
    first.mode = settings.replacementMode;
    first.flags = settings.ruleFlags;
    first.mustMatch = settings.mustMatch;
    rules.push_back(std::move(first));
    rules.insert(rules.end(), settings.moreRules.begin(), settings.moreRules.end());
    return rules;
}

void SetRules(JobSettings& settings, const std::vector<RewriteRule>& rules) {
    // An empty list gives rule 1 a default RewriteRule and clears the further rules.
    const RewriteRule first = rules.empty() ? RewriteRule() : rules.front();
    settings.pattern = first.pattern;
    settings.replacement = first.replacement;
    settings.replacementMode = first.mode;
    settings.ruleFlags = first.flags;
    settings.mustMatch = first.mustMatch;
    settings.moreRules.assign(rules.empty() ? rules.end() : rules.begin() + 1, rules.end());
}

void ReadFurtherRules(const SettingsReader& reader, JobSettings& settings) {
    settings.ruleFlags = ReadFlags(reader, kRuleFlagsKey);
    settings.mustMatch = ReadSwitch(reader, kRuleMustMatchKey, false);
    settings.moreRules.clear();
    // The first missing pattern key ends the reading: without SREPLACE3, a SREPLACE4 in the file
    // is never read. At most kMaxRewriteRules rules are read in all.
    for (int number = 2; number <= kMaxRewriteRules; ++number) {
        const std::string patternKey = RuleKey(kRulePatternKey, number);
        if (!reader.Has(patternKey)) {
            break;
        }
        RewriteRule rule;
        rule.pattern = reader.Value(patternKey);
        rule.replacement = reader.Value(RuleKey(kRuleReplacementKey, number));
        rule.mode = reader.Value(RuleKey(kRuleModeKey, number), "Once");
        rule.flags = ReadFlags(reader, RuleKey(kRuleFlagsKey, number));
        rule.mustMatch = ReadSwitch(reader, RuleKey(kRuleMustMatchKey, number), false);
        rule.enabled = ReadSwitch(reader, RuleKey(kRuleEnabledKey, number), true);
        settings.moreRules.push_back(std::move(rule));
    }
}

void StoreFurtherRules(CProfileDocument& document, const JobSettings& settings) {
    // Defaults match what reading gives for a missing key: no flags, must-match off.
    StoreUnlessDefault(document, kRuleFlagsKey, settings.ruleFlags, "");
    StoreUnlessDefault(document, kRuleMustMatchKey, settings.mustMatch ? "1" : "0", "0");
    int number = 2;
    for (const RewriteRule& rule : settings.moreRules) {
        document.SetValue(kSettingsSection, RuleKey(kRulePatternKey, number), rule.pattern);
        document.SetValue(kSettingsSection, RuleKey(kRuleReplacementKey, number), rule.replacement);
        // Any mode other than "Once" means every match, so it is stored as "ALL".
        document.SetValue(kSettingsSection, RuleKey(kRuleModeKey, number),
                          rule.mode == "Once" ? "Once" : "ALL");
        document.SetValue(kSettingsSection, RuleKey(kRuleFlagsKey, number), rule.flags);
        document.SetValue(kSettingsSection, RuleKey(kRuleMustMatchKey, number),
                          rule.mustMatch ? "1" : "0");
        document.SetValue(kSettingsSection, RuleKey(kRuleEnabledKey, number),
                          rule.enabled ? "1" : "0");
        ++number;
    }
    // Rules removed since the file was written leave no keys behind.
    for (; number <= kMaxRewriteRules + 1; ++number) {
        bool held = false;
        for (const char* base : {kRulePatternKey, kRuleReplacementKey, kRuleModeKey, kRuleFlagsKey,
                                 kRuleMustMatchKey, kRuleEnabledKey}) {
            const std::string key = RuleKey(base, number);
            if (document.GetValue(kSettingsSection, key)) {
                held = true;
                document.RemoveValue(kSettingsSection, key);
            }
        }
        if (!held) {
            break;
        }
    }
}
