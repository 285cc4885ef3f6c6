#pragma once

#include <string>
#include <vector>

class CProfileDocument;
class SettingsReader;
struct JobSettings;

/// One rewrite of a page: a pattern, its replacement and how it is applied. A page's rules run
/// in order, each on the text the one before it left.
struct RewriteRule {
    /// The regular expression; an empty pattern leaves the text as it is.
    std::string pattern;
    /// The replacement with `$` placeholders and `%{...}` values (see replacement_values.h).
    std::string replacement;
    /// "Once" replaces the first match only; any other text every match.
    std::string mode = "Once";
    /// The engine's flags as letters: i caseless, m line anchors, s dot matches a line feed,
    /// x free spacing.
    std::string flags;
    /// A rule that finds nothing fails the run, and nothing is written or uploaded.
    bool mustMatch = false;
    /// A disabled rule is kept but not applied.
    bool enabled = true;
};

/// Keys of rule 1's flags and must-match; rule 1's pattern, replacement and mode are SREPLACE,
/// TREPLACE and REPLACETIME. Rule N (2, 3, ...) has these keys with N appended, and ENABLEDN.
inline constexpr const char* kRuleFlagsKey = "FLAGS";
inline constexpr const char* kRuleMustMatchKey = "MUSTMATCH";
inline constexpr const char* kRulePatternKey = "SREPLACE";
inline constexpr const char* kRuleReplacementKey = "TREPLACE";
inline constexpr const char* kRuleModeKey = "REPLACETIME";
inline constexpr const char* kRuleEnabledKey = "ENABLED";

/// The most rules a page may have.
inline constexpr int kMaxRewriteRules = 100;

/// The key `base` of rule `number` (counted from 1): `base` itself for rule 1, else `base` with
/// the number appended ("SREPLACE3").
std::string RuleKey(const char* base, int number);

/// The engine's compile flags that the letters of `flags` name.
int RuleCompileFlags(const std::string& flags);

/// Why `flags` cannot be a rule's flags (a letter other than i, m, s, x); empty when it can.
std::string RuleFlagsProblem(const std::string& flags);

/// Every rule of `settings` in order: rule 1 from the Replace fields, then the further rules.
std::vector<RewriteRule> RulesOf(const JobSettings& settings);

/// Puts `rules` into `settings`: the first as the Replace fields, the rest as its further rules.
/// An empty list leaves rule 1 empty.
void SetRules(JobSettings& settings, const std::vector<RewriteRule>& rules);

/// Reads rule 1's flags and must-match and every further rule (rule N is there while SREPLACEN
/// is) from `reader` into `settings`. Raises CFileException naming the file and the key for a
/// value that is none (flags other than imsx, MUSTMATCH or ENABLED other than 0 or 1).
void ReadFurtherRules(const SettingsReader& reader, JobSettings& settings);

/// Writes rule 1's flags and must-match and the further rules of `settings` into the settings
/// section of `document`: a key that holds its default and was not in the file stays out of it,
/// so a file with one plain rule is written as before rules existed; the keys of rules beyond
/// the last are removed.
void StoreFurtherRules(CProfileDocument& document, const JobSettings& settings);
