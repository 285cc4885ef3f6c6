#include "workflow/unified_diff.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>
#include <vector>

#include "workflow/rewrite_preview.h"

namespace {

/// Ends every text before the lines are compared: a page's last line then differs from an
/// equal line that has its line feed, and a page that ends with a line feed gets a last "line"
/// of the marker alone, which is no line of the page.
constexpr std::string_view kEndMarker = "\x01\x02tidewell-end-of-page\x03";

constexpr std::size_t kContext = 3;

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

/// The lines of a marked text as the diff counts them: without the marker's own line.
std::size_t RealLines(const std::vector<std::string_view>& lines) {
    return lines.back() == kEndMarker ? lines.size() - 1 : lines.size();
}

void AppendLine(std::string& out, char mark, std::string_view line) {
    out += mark;
    if (line.size() >= kEndMarker.size() &&
        line.substr(line.size() - kEndMarker.size()) == kEndMarker) {
        out.append(line.substr(0, line.size() - kEndMarker.size()));
        out += "\n\\ No newline at end of file\n";
        return;
    }
    out.append(line);
    out += '\n';
}

std::string Range(std::size_t start, std::size_t count) {
    // A side without lines names the line before the hunk.
    return std::to_string(count == 0 ? start : start + 1) + "," + std::to_string(count);
}

}  // namespace

std::string UnifiedDiff(const std::string& before, const std::string& after,
                        const std::string& beforeLabel, const std::string& afterLabel) {
    if (before == after) {
        return {};
    }
    const std::string markedBefore = before + std::string(kEndMarker);
    const std::string markedAfter = after + std::string(kEndMarker);
    bool more = false;
    const std::vector<PreviewChange> changes =
        DiffLines(markedBefore, markedAfter, std::numeric_limits<std::size_t>::max(), more);
    const std::vector<std::string_view> a = SplitLines(markedBefore);
    const std::vector<std::string_view> b = SplitLines(markedAfter);
    const std::size_t aLines = RealLines(a);
    const std::size_t bLines = RealLines(b);

    std::string out = "--- " + beforeLabel + "\n+++ " + afterLabel + "\n";
    std::size_t index = 0;
    while (index < changes.size()) {
        // A hunk takes every change whose context touches the one before.
        std::size_t last = index;
        while (last + 1 < changes.size() &&
               changes[last + 1].lineBefore - 1 <=
                   changes[last].lineBefore - 1 + changes[last].lineCountBefore + 2 * kContext) {
            ++last;
        }
        const std::size_t firstA = changes[index].lineBefore - 1;
        const std::size_t firstB = changes[index].lineAfter - 1;
        const std::size_t lead = std::min(kContext, firstA);
        const std::size_t startA = firstA - lead;
        const std::size_t startB = firstB - lead;
        const std::size_t endA = std::min(
            aLines, changes[last].lineBefore - 1 + changes[last].lineCountBefore + kContext);
        const std::size_t endB =
            std::min(bLines, changes[last].lineAfter - 1 + changes[last].lineCountAfter + kContext);
        std::string body;
        std::size_t i = startA;
        std::size_t j = startB;
        for (std::size_t c = index; c <= last; ++c) {
            const PreviewChange& change = changes[c];
            for (; i < change.lineBefore - 1; ++i, ++j) {
                AppendLine(body, ' ', a[i]);
            }
            for (std::size_t k = 0; k < change.lineCountBefore && i < aLines; ++k, ++i) {
                AppendLine(body, '-', a[i]);
            }
            for (std::size_t k = 0; k < change.lineCountAfter && j < bLines; ++k, ++j) {
                AppendLine(body, '+', b[j]);
            }
            i = change.lineBefore - 1 + change.lineCountBefore;
            j = change.lineAfter - 1 + change.lineCountAfter;
        }
        for (; i < endA; ++i, ++j) {
            AppendLine(body, ' ', a[i]);
        }
        out += "@@ -" + Range(startA, std::min(endA, aLines) - startA) + " +" +
               Range(startB, std::min(endB, bLines) - startB) + " @@\n";
        out += body;
        index = last + 1;
    }
    return out;
}
