/*
 * Performs a dry run of one job's page: the source is rewritten by the job's rules, each rule's
 * replacement count and pattern findings are reported, and the rewritten text is compared with an
 * earlier page by a unified diff. DryRunPage sends site sources to DryRunSite and JSON output to
 * DryRunPageJson, and otherwise prints lines itself. Both page paths keep the same order: refused
 * rules, then rewriting, then the rule report, then the diff against FindEarlierPage. Exit
 * statuses tell refused rules, failed rewrites and completed runs apart.
 */
#include "workflow/dry_run.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/file.h"
#include "platform/file_exception.h"
#include "platform/local_clock.h"
#include "platform/printable_text.h"
#include "workflow/json_lines.h"
#include "workflow/page_history.h"
#include "workflow/pattern_check.h"
#include "workflow/rule_run.h"
#include "workflow/run_once.h"
#include "workflow/site_dry_run.h"
#include "workflow/site_run.h"
#include "workflow/split_file_name.h"
#include "workflow/unified_diff.h"
#include "workflow/update_run.h"

// The first matching state wins: a disabled rule reads as disabled even with an empty pattern, and
// a null count means the rule's result is unknown. Findings are listed under every rule, disabled
// ones too.
void PrintDryRunRule(const RewriteRule& rule, int number, const RuleCount* count,
                     std::ostream& out) {
    out << "Rule " << number << " (\"" << PrintableText(rule.pattern) << "\"): ";
    if (!rule.enabled) {
        out << "disabled\n";
    } else if (rule.pattern.empty()) {
        out << "empty pattern, changes nothing\n";
    } else if (count == nullptr) {
        out << "did not run\n";
    } else {
        out << count->replacements << (count->replacements == 1 ? " replacement" : " replacements")
            << "\n";
    }
    for (const PatternFinding& finding : RuleFindings(rule)) {
        out << "  " << (finding.kind == FindingKind::Malformed ? "Malformed" : "Read differently")
            << " at " << PrintableText(DescribeFinding(finding)) << "\n";
    }
}

namespace {

std::string FindingKindWord(FindingKind kind) {
    return kind == FindingKind::Malformed ? "malformed" : "read differently";
}

}  // namespace

// The array is built by hand: a size above 1 means an element already follows the bracket, so a
// comma precedes each element but the first. A column is the 0-based position plus one, so
// position 0 is column 1. A null count writes replacements as null, not 0.
std::string DryRunRuleJson(const RewriteRule& rule, int number, const RuleCount* count) {
    std::string findings = "[";
    for (const PatternFinding& finding : RuleFindings(rule)) {
        JsonObject json;
        json.Add("kind", FindingKindWord(finding.kind))
            .Add("column", finding.position + 1)
            .Add("problem", finding.problem)
            .Add("reading", finding.reading);
        findings += (findings.size() > 1 ? "," : "") + json.Text();
    }
    findings += "]";
    JsonObject json;
    json.Add("rule", number).Add("pattern", rule.pattern).Add("enabled", rule.enabled);
    if (count != nullptr) {
        json.Add("replacements", count->replacements);
    } else {
        json.AddNull("replacements");
    }
    json.AddRaw("findings", findings);
    return json.Text();
}

// Directories and other non-regular files are refused with a CFileException, which FindEarlierPage
// catches to try its next source.
std::string ReadRegularFile(const std::string& path) {
    CFile file;
    file.Open(path, CFile::modeRead);
    if (!file.IsRegularFile()) {
        throw CFileException(path, "read", "it is not a regular file");
    }
    std::string text = file.ReadWhole();
    file.Close();
    return text;
}

namespace {

/// The page this run's page is compared with, and how the diff names it.
struct EarlierPage {
    std::string text;
    std::string label;
    std::string description;
};

// Tries the history's first entry (the page last published), then the file of the same name in the
// target directory, then an empty text labelled /dev/null, so that every line of the diff shows as
// added. A CFileException while reading one source falls through to the next.
EarlierPage FindEarlierPage(const JobSettings& settings) {
    const std::string name = SourceFileName(settings.sourcePath);
    EarlierPage earlier;
    try {
        const std::vector<HistoryVersion> history = ReadHistory(settings);
        if (!history.empty()) {
            earlier.text = ReadRegularFile(history.front().pagePath);
            earlier.label = "a/" + name;
            earlier.description = "the page last published (version " +
                                  std::to_string(history.front().number) + " of " +
                                  LocalTimestamp(history.front().published) + ")";
            return earlier;
        }
    } catch (const CFileException&) {
        // A kept page that cannot be read: the target is the next best thing.
    }
    const std::string target = settings.targetDirectory + "/" + name;
    std::error_code error;
    // With an error_code this overload does not throw; an error reads as false and leads to the
    // empty page.
    if (std::filesystem::is_regular_file(target, error)) {
        try {
            earlier.text = ReadRegularFile(target);
            earlier.label = "a/" + name;
            earlier.description = "the current target \"" + target + "\"";
            return earlier;
        } catch (const CFileException&) {
        }
    }
    earlier.label = "/dev/null";
    earlier.description = "nothing (no page was published or written yet)";
    return earlier;
}

/// What a dry run found for one page, printed as lines or as one JSON object.
struct DryRunReport {
    std::string outcome = "Completed";
    std::string reason;
    std::vector<std::string> rules;  // JSON objects
    // Left empty when the run stops before the comparison.
    std::optional<std::string> comparedWith;
    bool changed = false;
    std::string diff;
};

// A blank job name goes in as an empty optional rather than an empty text. The time is taken when
// finish builds the object, at the end of the run.
std::string DryRunJson(const JobSettings& settings, const DryRunReport& report) {
    std::string rules = "[";
    for (const std::string& rule : report.rules) {
        rules += (rules.size() > 1 ? "," : "") + rule;
    }
    rules += "]";
    JsonObject json;
    json.Add("job", settings.job.empty() ? std::optional<std::string>()
                                         : std::optional<std::string>(settings.job))
        .Add("settings", settings.settingsPath)
        .Add("dry_run", true)
        .Add("outcome", report.outcome)
        .Add("reason", report.reason)
        .Add("time", IsoTimestamp(CurrentTime()))
        .Add("source", settings.sourcePath)
        .Add("page", SourceFileName(settings.sourcePath))
        .AddRaw("rules", rules)
        .Add("compared_with", report.comparedWith)
        .Add("changed", report.changed)
        .Add("diff", report.diff);
    return json.Text();
}

/// The dry run of one page as one JSON object on `out`; the exit status as DryRunPage's.
int DryRunPageJson(const JobSettings& settings, bool refuseFirstRule, std::ostream& out) {
    DryRunReport report;
    const std::vector<RewriteRule> rules = RulesOf(settings);
    // Every return below goes through finish, so each call writes exactly one flushed JSON line,
    // whatever the outcome.
    const auto finish = [&](int status) {
        out << DryRunJson(settings, report) << "\n" << std::flush;
        return status;
    };
    if (settings.replaceEnabled != 0) {
        // Refused rules stop the run before the source is rewritten; each rule is still listed,
        // with a null count.
        if (std::string refused = RefusedRulesReason(settings, refuseFirstRule); !refused.empty()) {
            for (std::size_t index = 0; index < rules.size(); ++index) {
                report.rules.push_back(
                    DryRunRuleJson(rules[index], static_cast<int>(index) + 1, nullptr));
            }
            report.outcome = "Error";
            report.reason = std::move(refused);
            return finish(kExitUsage);
        }
    }
    RulesOutcome page;
    try {
        page = RewriteSource(settings);
    } catch (const CFileException& error) {
        report.outcome = "Error";
        report.reason = error.Describe();
        return finish(kExitFailed);
    } catch (const std::exception& error) {
        report.outcome = "Error";
        report.reason = error.what();
        return finish(kExitFailed);
    }
    if (settings.replaceEnabled != 0) {
        for (std::size_t index = 0; index < rules.size(); ++index) {
            const RuleCount* count = nullptr;
            // After a failed rewrite, counts stay only for rules that replaced something, so a
            // zero there reads as unknown rather than zero; rules with no entry in page.rules get
            // null.
            if (index < page.rules.size() &&
                (!page.Failed() || page.rules[index].replacements > 0)) {
                count = &page.rules[index];
            }
            report.rules.push_back(
                DryRunRuleJson(rules[index], static_cast<int>(index) + 1, count));
        }
    }
    if (page.Failed()) {
        report.outcome = "Error";
        report.reason = page.failure;
        return finish(kExitFailed);
    }
    const EarlierPage earlier = FindEarlierPage(settings);
    report.diff = UnifiedDiff(earlier.text, page.text, earlier.label,
                              "b/" + SourceFileName(settings.sourcePath));
    report.comparedWith = earlier.description;
    // An empty diff means the rewritten page equals the earlier one: the outcome is then
    // Unchanged, with the completed exit status.
    report.changed = !report.diff.empty();
    report.outcome = report.changed ? "Completed" : "Unchanged";
    return finish(kExitCompleted);
}

}  // namespace

// The site test comes before the format test, so a site source goes to DryRunSite along with the
// format and writes its own output.
int DryRunPage(const JobSettings& settings, const std::string& label, bool refuseFirstRule,
               std::ostream& out, std::ostream& errors, ResultFormat format) {
    if (IsSiteSource(settings)) {
        return DryRunSite(settings, label, refuseFirstRule, out, errors, format);
    }
    if (format == ResultFormat::Json) {
        return DryRunPageJson(settings, refuseFirstRule, out);
    }
    out << "Page " << PrintableText(label) << ": \"" << PrintableText(settings.sourcePath)
        << "\"\n";
    const std::vector<RewriteRule> rules = RulesOf(settings);
    if (settings.replaceEnabled != 0) {
        if (const std::string refused = RefusedRulesReason(settings, refuseFirstRule);
            !refused.empty()) {
            for (std::size_t index = 0; index < rules.size(); ++index) {
                PrintDryRunRule(rules[index], static_cast<int>(index) + 1, nullptr, out);
            }
            errors << "tidewell: " << PrintableText(refused) << "\n";
            return kExitUsage;
        }
    }
    RulesOutcome page;
    try {
        page = RewriteSource(settings);
    } catch (const CFileException& error) {
        errors << "tidewell: " << PrintableText(error.Describe()) << "\n";
        return kExitFailed;
    } catch (const std::exception& error) {
        errors << "tidewell: " << PrintableText(error.what()) << "\n";
        return kExitFailed;
    }
    if (settings.replaceEnabled == 0) {
        out << "The replacement is off: the page is published as read.\n";
    } else {
        for (std::size_t index = 0; index < rules.size(); ++index) {
            // The same choice as the JSON path, made in two steps: the count after a success, or
            // after a failure only when the rule replaced something.
            const RuleCount* count =
                index < page.rules.size() && !page.Failed() ? &page.rules[index] : nullptr;
            if (page.Failed() && index < page.rules.size() && page.rules[index].replacements > 0) {
                count = &page.rules[index];
            }
            PrintDryRunRule(rules[index], static_cast<int>(index) + 1, count, out);
        }
    }
    if (page.Failed()) {
        // A failed rewrite is reported on out, while a refusal or an exception goes to errors; the
        // exit status is failed either way.
        out << "Error: " << PrintableText(page.failure) << "\n" << std::flush;
        return kExitFailed;
    }
    const EarlierPage earlier = FindEarlierPage(settings);
    const std::string diff = UnifiedDiff(earlier.text, page.text, earlier.label,
                                         "b/" + SourceFileName(settings.sourcePath));
    out << "Compared with " << PrintableText(earlier.description) << ": "
        << (diff.empty() ? "no change" : "the page would change") << "\n";
    out << diff;
    out << "Nothing was written or uploaded (dry run).\n" << std::flush;
    return kExitCompleted;
}
