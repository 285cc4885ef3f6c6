// The dry run's diff: patch, run on the earlier page, must give the later page exactly, for
// pages with and without a last line feed, added and removed at both ends, and with changes far
// apart and close together.

#include "workflow/unified_diff.h"

#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"
#include "support/temporary_directory.h"

namespace {

std::string Numbered(int first, int last, const std::string& suffix = "") {
    std::string text;
    for (int line = first; line <= last; ++line) {
        text += "line " + std::to_string(line) + suffix + "\n";
    }
    return text;
}

// Each case is checked by running the system patch tool on a file holding the earlier page and
// comparing the result byte for byte with the later page, so the test needs /usr/bin/patch to
// exist.
TEST(UnifiedDiffTest, PatchTurnsTheEarlierPageIntoTheLaterOne) {
    const std::string page = Numbered(1, 40);
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"from nothing", "", page},
        {"to nothing", page, ""},
        {"one line changed in the middle", page, Numbered(1, 19) + "new\n" + Numbered(21, 40)},
        {"first and last lines changed", page, "top\n" + Numbered(2, 39) + "bottom\n"},
        {"changes far apart and close together", page,
         Numbered(1, 4) + "a\n" + Numbered(6, 8) + "b\n" + Numbered(10, 30) + "c\nd\n" +
             Numbered(31, 40)},
        {"lines added at both ends", page, "head\n" + page + "tail\n"},
        {"the last line feed goes", page, page.substr(0, page.size() - 1)},
        {"the last line feed comes", page.substr(0, page.size() - 1), page},
        {"no line feed on either side", "one\ntwo", "one\nthree"},
        {"a line that equals the last one without its feed", "a\nb\na", "a\nb\na\n"},
        {"CR LF and bytes that are not UTF-8", "<p>\r\n\xff\xfe old\r\n</p>\r\n",
         "<p>\r\n\xff\xfe new\r\n</p>\r\n"},
        {"every line changed", Numbered(1, 10), Numbered(1, 10, " changed")},
    };
    TemporaryDirectory directory;
    for (const auto& c : cases) {
        const std::string diff = UnifiedDiff(c.before, c.after, "a/page.html", "b/page.html");
        // rfind with position 0 is a prefix test. Every diff for differing pages must open with
        // both file headers followed at once by a hunk header.
        ASSERT_EQ(diff.rfind("--- a/page.html\n+++ b/page.html\n@@ -", 0), 0u) << c.name << diff;
        // The same two files are rewritten for each case, so nothing left by the previous case's
        // patch carries over.
        WriteFile(directory / "page.html", c.before);
        WriteFile(directory / "page.diff", diff);
        const ProgramRun run =
            RunProgramCapturing({"/usr/bin/patch", "--quiet", "--force", directory / "page.html",
                                 "-i", directory / "page.diff"});
        EXPECT_EQ(run.status, 0) << c.name << "\n" << run.out << run.err << diff;
        EXPECT_EQ(ReadFile(directory / "page.html"), c.after) << c.name << "\n" << diff;
    }
    // Identical pages give an empty string, with no headers at all.
    EXPECT_EQ(UnifiedDiff(page, page, "a", "b"), "");
}

TEST(UnifiedDiffTest, HunksHoldThreeLinesOfContext) {
    const std::string diff =
        UnifiedDiff(Numbered(1, 20), Numbered(1, 9) + "ten\n" + Numbered(11, 20), "a", "b");
    EXPECT_EQ(diff,
              "--- a\n+++ b\n@@ -7,7 +7,7 @@\n line 7\n line 8\n line 9\n-line 10\n+ten\n line "
              "11\n line 12\n line 13\n");
}

}  // namespace
