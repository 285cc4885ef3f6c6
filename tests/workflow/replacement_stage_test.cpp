/*
 * Tests the text replacement stage on its own and inside the update job. RunReplacementStage and
 * RunReplacement work on strings and serve as the reference. RunReplacementIntoFile must write
 * exactly what the in-memory form gives and call its writing callback once. It must also leave the
 * target untouched when the pattern exceeds the work limits set through SetReplacementWorkLimits.
 * The job tests click the dialog's replacement check box and mode buttons, run an immediate update
 * and read the target file.
 */
#include "workflow/replacement_stage.h"

#include <QCheckBox>
#include <QRadioButton>

#include <filesystem>

#include "support/ftp_test_server.h"
#include "support/temporary_directory.h"
#include "tests/workflow/workflow_fixture.h"

namespace {

TEST(ReplacementStageTest, ReplacesFirstOrEveryMatch) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* mode;
        const char* expected;
    };
    // Only the exact text "Once" replaces once; "ALL" and even a lower-case "once" replace every
    // match.
    const Case cases[] = {
        {"aaa", "a", "b", "Once", "baa"},
        {"aaa", "a", "b", "ALL", "bbb"},
        {"aaa", "a", "b", "once", "bbb"},  // any mode other than "Once" replaces every match
        {"ab", "", "x", "Once", "xab"},
        {"ab", "", "x", "ALL", "xaxbx"},
        {"no match here", "zzz", "y", "ALL", "no match here"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunReplacementStage(c.text, c.pattern, c.replacement, c.mode), c.expected)
            << c.text << " / " << c.pattern << " / " << c.mode;
    }
}

TEST(ReplacementStageTest, KeepsTheWholeTextAroundNulBytes) {
    // The length is given so the string keeps both NUL bytes; the literal alone would end at the
    // first.
    const std::string text("one\0two\0one", 11);
    // The literal is split before "1" so that "\0" and "1" are not read together as the octal
    // escape "\01"; the expected 7 bytes are "1", NUL, "two", NUL, "1".
    EXPECT_EQ(RunReplacementStage(text, "one", "1", "ALL"), std::string("1\0two\0"
                                                                        "1",
                                                                        7));
}

TEST(ReplacementStageTest, IntoAFileWritesWhatTheTextFormWouldGive) {
    TemporaryDirectory directory;
    const std::string target = directory / "page.htm";
    // 18 bytes of tags with a NUL between them, then 5000 'z' bytes, so the file path must carry
    // text past the NUL and a long tail.
    const std::string text = std::string("<b>a</b>\0<b>bb</b>", 18) + std::string(5000, 'z');
    const struct {
        const char* pattern;
        const char* replacement;
        const char* mode;
    } cases[] = {
        {"<b>(\\w+)</b>", "<i>$1</i>", "ALL"},
        {"<b>(\\w+)</b>", "[$&]", "Once"},
        {"nothing", "x", "ALL"},
        {"", "x", "Once"},
    };
    for (const auto& c : cases) {
        // The in-memory result is the reference that the file, its byte count and its replacement
        // count must match.
        const ReplacementResult inMemory = RunReplacement(text, c.pattern, c.replacement, c.mode);
        int writingCalls = 0;
        const FileReplacementResult written = RunReplacementIntoFile(
            text, c.pattern, c.replacement, c.mode, target, [&] { ++writingCalls; });
        EXPECT_EQ(ReadFile(target), inMemory.text) << c.pattern << " " << c.mode;
        EXPECT_EQ(written.bytes, inMemory.text.size());
        EXPECT_EQ(written.replacements, inMemory.replacements);
        EXPECT_FALSE(written.stopped);
        EXPECT_EQ(writingCalls, 1);
    }
}

TEST(ReplacementStageTest, IntoAFileAStoppedPatternLeavesTheTargetAsItWas) {
    TemporaryDirectory directory;
    const std::string target = directory / "page.htm";
    WriteFile(target, "previous");
    CWorkLimits tight;
    tight.attemptSteps = 1000;
    tight.searchBaseSteps = 10000;
    tight.searchStepsPerByte = 1;
    // The previous limits are kept so they can be restored right after this one run.
    const std::optional<CWorkLimits> previous = SetReplacementWorkLimits(tight);
    // The back-reference keeps the engine from remembering failed states, so the limit stops it.
    const FileReplacementResult written =
        RunReplacementIntoFile(std::string(3000, 'a'), "(a|aa)+b\\1", "x", "ALL", target, [] {});
    // Restored before any expectation, so the tight limits reach nothing else in the test.
    SetReplacementWorkLimits(previous);
    EXPECT_TRUE(written.stopped);
    // A stopped run leaves the old content, and the folder check below shows that no second file
    // was left beside the target.
    EXPECT_EQ(ReadFile(target), "previous");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                            std::filesystem::directory_iterator()),
              1);
}

/// The replacement stage inside the update job, on real files.
class ReplacementJobTest : public WorkflowTest,
                           public testing::WithParamInterface<std::pair<int, const char*>> {};

TEST_P(ReplacementJobTest, TargetFileHoldsTheReplacedText) {
    // Each parameter pairs a mode button with the 22-byte text the target must hold.
    const auto [modeButton, expected] = GetParam();
    // A NUL sits between the two paragraphs, so the job must keep the bytes that follow it.
    WriteFile(sourcePath(), std::string("<p>old</p>\0<p>old</p>", 22));
    // The FTP address points at a closed port; only the local target file is checked, and it is
    // expected to hold the result whatever happens to the upload.
    FillRequired(ClosedPortAddress(), "public_html");
    dialog->GetDlgItemAs<QCheckBox>(IDC_REPLACE_CHECK)->click();
    dialog->SetDlgItemText(IDC_REPLACE_PATTERN, "old");
    dialog->SetDlgItemText(IDC_REPLACE_TO, "new");
    dialog->GetDlgItemAs<QRadioButton>(modeButton)->click();
    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    EXPECT_EQ(ReadFile(targetPath()), std::string(expected, 22));
}

// With the Once button only the first "old" becomes "new"; with the All button both do.
INSTANTIATE_TEST_SUITE_P(Modes, ReplacementJobTest,
                         testing::Values(std::make_pair(IDC_REPLACE_ONCE, "<p>new</p>\0<p>old</p>"),
                                         std::make_pair(IDC_REPLACE_ALL,
                                                        "<p>new</p>\0<p>new</p>")));

TEST_F(WorkflowTest, ReplacementIsSkippedWhenTheBoxIsOff) {
    WriteFile(sourcePath(), "<p>old</p>");
    FillRequired(ClosedPortAddress(), "public_html");
    // Pattern and replacement are filled in but the check box is never clicked, so the target must
    // keep the source as it was.
    dialog->SetDlgItemText(IDC_REPLACE_PATTERN, "old");
    dialog->SetDlgItemText(IDC_REPLACE_TO, "new");
    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    EXPECT_EQ(ReadFile(targetPath()), "<p>old</p>");
}

}  // namespace
