/*
 * Shows what an update would do to a page without writing or uploading anything. PreviewRewrite
 * takes the source text from RewriteSource with replacement switched off and runs the rules over
 * it in memory through RunRules. It copies each rule's count into the entries that PreviewRules
 * built, then hands both texts to DiffLines. DiffLines walks both texts in step past equal lines,
 * and at each mismatch searches ahead for the nearest pair of lines that line up again, under one
 * comparison budget for the whole diff. Every failure ends up in the preview's error text, not in
 * an exception.
 */
#include "workflow/rewrite_preview.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <string_view>

#include "platform/file_exception.h"
#include "platform/local_clock.h"
#include "workflow/pattern_check.h"
#include "workflow/replacement_stage.h"
#include "workflow/rule_run.h"
#include "workflow/update_run.h"

namespace {

/// The lines of a text with their hashes, so that most comparisons cost one integer compare.
struct Lines {
    // Splits at each line feed and keeps the pieces as views into `text`, so that text must
    // outlive this object. "a\nb\n" gives "a", "b" and a last empty line, and an empty text gives
    // one empty line, so size() is never 0.
    explicit Lines(std::string_view text) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = text.find('\n', start);
            const std::string_view line = text.substr(
                start, end == std::string_view::npos ? std::string_view::npos : end - start);
            lines.push_back(line);
            hashes.push_back(std::hash<std::string_view>{}(line));
            if (end == std::string_view::npos) {
                break;
            }
            start = end + 1;
        }
    }
    std::size_t size() const { return lines.size(); }

    std::vector<std::string_view> lines;
    std::vector<std::size_t> hashes;
};

bool SameLine(const Lines& a, std::size_t i, const Lines& b, std::size_t j) {
    // Equal hashes alone do not prove equal lines: the bytes are compared only when the hashes
    // agree, which guards against collisions.
    return a.hashes[i] == b.hashes[j] && a.lines[i] == b.lines[j];
}

/// How far ahead a change's end is looked for, in lines on both sides together.
constexpr std::size_t kLookAhead = 4000;
/// Line comparisons that all look-aheads of one diff may take; past it the rest of the page is
/// one change, so that no page makes the preview slow.
constexpr std::size_t kComparisonBudget = 50'000'000;

// Lines [first, last) joined by line feeds. An empty range gives an empty string, which is the
// side of a change that only adds or only removes lines.
std::string Join(const Lines& lines, std::size_t first, std::size_t last) {
    std::string joined;
    for (std::size_t i = first; i < last; ++i) {
        if (i > first) {
            joined += '\n';
        }
        joined.append(lines.lines[i]);
    }
    return joined;
}

PreviewChange MakeChange(const Lines& before, std::size_t i, std::size_t iEnd, const Lines& after,
                         std::size_t j, std::size_t jEnd) {
    PreviewChange change;
    // Indices count from 0, and change line numbers count from 1.
    change.lineBefore = i + 1;
    change.lineAfter = j + 1;
    change.lineCountBefore = iEnd - i;
    change.lineCountAfter = jEnd - j;
    change.before = Join(before, i, iEnd);
    change.after = Join(after, j, jEnd);
    const std::size_t shorter = std::min(change.before.size(), change.after.size());
    while (change.samePrefix < shorter &&
           change.before[change.samePrefix] == change.after[change.samePrefix]) {
        ++change.samePrefix;
    }
    // The suffix is capped at shorter - samePrefix so that the two never overlap. For "abc"
    // against "abXc": prefix 2, shorter 3, so the suffix may be at most 1; 'c' equals 'c', so the
    // suffix is 1, and the changed spans are "" and "X".
    while (change.sameSuffix < shorter - change.samePrefix &&
           change.before[change.before.size() - 1 - change.sameSuffix] ==
               change.after[change.after.size() - 1 - change.sameSuffix]) {
        ++change.sameSuffix;
    }
    return change;
}

}  // namespace

std::vector<PreviewChange> DiffLines(const std::string& beforeText, const std::string& afterText,
                                     std::size_t limit, bool& more) {
    more = false;
    std::vector<PreviewChange> changes;
    // Equal texts return no changes before any splitting or hashing is done.
    if (beforeText == afterText) {
        return changes;
    }
    const Lines before(beforeText);
    const Lines after(afterText);
    const std::size_t n = before.size();
    const std::size_t m = after.size();
    std::size_t budget = kComparisonBudget;
    std::size_t i = 0;
    std::size_t j = 0;
    // Once one side runs out, every look-ahead index lands past its end, so nothing is found and
    // the rest of the other side becomes one change.
    while (i < n || j < m) {
        if (i < n && j < m && SameLine(before, i, after, j)) {
            ++i;
            ++j;
            continue;
        }
        // The limit is checked only at a real mismatch, after equal lines are used up, so `more`
        // is set only when another change exists. A limit of 0 sets it at the first mismatch.
        if (changes.size() == limit) {
            more = true;
            break;
        }
        // The nearest pair of equal lines ahead ends the change: fewest lines skipped first,
        // and among those as many on both sides as can be, since a replacement mostly turns a
        // line into one line.
        std::size_t endI = n;
        // These defaults are kept when no equal pair is found within kLookAhead or the budget, so
        // everything left becomes one change.
        std::size_t endJ = m;
        bool found = false;
        for (std::size_t skipped = 1; skipped <= kLookAhead && !found && budget > 0; ++skipped) {
            // Lines skipped of the page as read: skipped / 2, then one more, one less, two
            // more, ... until every split of `skipped` was tried.
            const auto half = static_cast<std::ptrdiff_t>(skipped / 2);
            // For skipped = 3 and half = 1, steps 0..7 give di = 1, 0, 2, -1, 3, -2, 4, -3. The
            // out-of-range values are skipped, so every di from 0 to skipped is tried once.
            for (std::ptrdiff_t step = 0;
                 step <= 2 * static_cast<std::ptrdiff_t>(skipped) + 1 && budget > 0; ++step) {
                const std::ptrdiff_t signedDi =
                    step % 2 == 0 ? half + step / 2 : half - (step + 1) / 2;
                if (signedDi < 0 || signedDi > static_cast<std::ptrdiff_t>(skipped)) {
                    continue;
                }
                const auto di = static_cast<std::size_t>(signedDi);
                const std::size_t ii = i + di;
                // Since skipped is at least 1, at least one side moves past the mismatched lines.
                const std::size_t jj = j + (skipped - di);
                if (ii >= n || jj >= m) {
                    continue;
                }
                // The budget is shared by every look-ahead of this diff. Once it is 0, later
                // mismatches skip searching and take the rest of the texts as one change.
                --budget;
                if (SameLine(before, ii, after, jj)) {
                    endI = ii;
                    endJ = jj;
                    found = true;
                    break;
                }
            }
        }
        changes.push_back(MakeChange(before, i, endI, after, j, endJ));
        // The next pass starts at the equal pair that was found and consumes it as unchanged.
        i = endI;
        j = endJ;
    }
    return changes;
}

std::vector<RulePreview> PreviewRules(const JobSettings& settings) {
    std::vector<RulePreview> previews;
    const std::vector<RewriteRule> rules = RulesOf(settings);
    for (std::size_t index = 0; index < rules.size(); ++index) {
        RulePreview preview;
        // Counted from 1, like the RuleCount numbers that PreviewRewrite uses to fill in counts.
        preview.number = static_cast<int>(index) + 1;
        preview.pattern = rules[index].pattern;
        // The same test that decides whether the rules run apply a rule: enabled and with a
        // pattern.
        preview.applied = rules[index].enabled && !rules[index].pattern.empty();
        preview.findings = RuleFindings(rules[index]);
        previews.push_back(std::move(preview));
    }
    return previews;
}

RewritePreview PreviewRewrite(const JobSettings& settings) {
    RewritePreview preview;
    preview.sourcePath = settings.sourcePath;
    preview.replaceEnabled = settings.replaceEnabled != 0;
    try {
        if (settings.sourcePath.empty()) {
            preview.error = "Source File is Empty!";
            return preview;
        }
        // The source is read once and rewritten exactly as an update would do it.
        JobSettings asRead = settings;
        // With replacement cleared, the text RewriteSource gives is what the rules start from and
        // what the diff's before side shows.
        asRead.replaceEnabled = 0;
        const std::string original = RewriteSource(asRead).text;
        preview.bytesBefore = original.size();
        if (!preview.replaceEnabled) {
            // With replacement off the page leaves unchanged, so no rules or changes are listed.
            preview.bytesAfter = original.size();
            return preview;
        }
        preview.rules = PreviewRules(settings);
        // A refused rule set stops before any rule runs: the rules stay listed with their findings
        // and zero counts.
        if (std::string refused = RefusedRulesReason(settings, false); !refused.empty()) {
            preview.error = std::move(refused);
            return preview;
        }
        const RulesOutcome rewritten =
            RunRules(original, RulesOf(settings), ValuesForRun(settings, CurrentTime()));
        // Both lists come from RulesOf(settings), so number - 1 always indexes an existing entry.
        for (const RuleCount& count : rewritten.rules) {
            preview.rules[static_cast<std::size_t>(count.number - 1)].replacements =
                count.replacements;
        }
        // Counts of rules that ran before the failure stay shown. No bytesAfter is set and no diff
        // is made.
        if (rewritten.Failed()) {
            preview.stopped = rewritten.stopped;
            preview.error = rewritten.failure;
            return preview;
        }
        preview.bytesAfter = rewritten.text.size();
        preview.replacements = rewritten.replacements;
        preview.changes =
            DiffLines(original, rewritten.text, kPreviewChangeLimit, preview.moreChanges);
    } catch (const CFileException& error) {
        preview.error = error.Describe();
    } catch (const std::exception& error) {
        preview.error = error.what();
    }
    return preview;
}
