#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "regex/pattern_findings.h"
#include "workflow/job_settings.h"

/// One change between the page as read and as an update would publish it: a run of lines
/// replaced by another run (either may be empty). Texts are bytes, never decoded.
struct PreviewChange {
    /// The first line of the change, counted from 1, in the page as read and as rewritten.
    std::size_t lineBefore = 0;
    std::size_t lineAfter = 0;
    /// How many lines each side has; 0 for lines only added or only removed.
    std::size_t lineCountBefore = 0;
    std::size_t lineCountAfter = 0;
    /// The lines of the change, joined by line feeds, without the last line's feed.
    std::string before;
    std::string after;
    /// Bytes at the start and at the end that `before` and `after` share: the changed span of
    /// each lies between them.
    std::size_t samePrefix = 0;
    std::size_t sameSuffix = 0;
};

/// The changes listed at most; a page with more says so.
inline constexpr std::size_t kPreviewChangeLimit = 1000;

/// What one rule did to the page, and what its pattern says that may not be meant.
struct RulePreview {
    /// Counted from 1.
    int number = 0;
    std::string pattern;
    /// False for a disabled rule or an empty pattern.
    bool applied = false;
    /// Matches replaced; 0 when the rules failed before this one ran.
    int replacements = 0;
    std::vector<PatternFinding> findings;
};

/// What an update would make of the page, found without writing or uploading anything.
struct RewritePreview {
    std::string sourcePath;
    bool replaceEnabled = false;
    /// Why the rewrite could not run: a file error, a stopped pattern, a rule that failed or a
    /// refused pattern; empty when it ran.
    std::string error;
    /// The pattern needed more work than the engine allows on this page.
    bool stopped = false;
    std::size_t bytesBefore = 0;
    std::size_t bytesAfter = 0;
    /// Matches replaced.
    int replacements = 0;
    /// Each rule in order, when the replacement is on.
    std::vector<RulePreview> rules;
    /// The first kPreviewChangeLimit changes, in page order.
    std::vector<PreviewChange> changes;
    /// More changes follow the listed ones.
    bool moreChanges = false;
};

/// Reads and rewrites the source as an update does (RewriteSource), then lists the changed
/// lines. Writes nothing and uploads nothing; never throws: failures come back in `error`.
RewritePreview PreviewRewrite(const JobSettings& settings);

/// Each rule of `settings` with its pattern's findings; no counts yet.
std::vector<RulePreview> PreviewRules(const JobSettings& settings);

/// The changed runs of lines between `before` and `after`, at most `limit` of them; `more` tells
/// whether further changes were left out. Lines end at line feeds. Unchanged lines between
/// changes are found by looking ahead a bounded distance, so a page of several MB with changes
/// all over it is compared in time proportional to its size.
std::vector<PreviewChange> DiffLines(const std::string& before, const std::string& after,
                                     std::size_t limit, bool& more);
