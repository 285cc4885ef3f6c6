#include "workflow/replacement_stage.h"

#include <QCheckBox>
#include <QRadioButton>

#include "support/ftp_test_server.h"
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
    const std::string text("one\0two\0one", 11);
    EXPECT_EQ(RunReplacementStage(text, "one", "1", "ALL"), std::string("1\0two\0"
                                                                        "1",
                                                                        7));
}

/// The replacement stage inside the update job, on real files.
class ReplacementJobTest : public WorkflowTest,
                           public testing::WithParamInterface<std::pair<int, const char*>> {};

TEST_P(ReplacementJobTest, TargetFileHoldsTheReplacedText) {
    const auto [modeButton, expected] = GetParam();
    WriteFile(sourcePath(), std::string("<p>old</p>\0<p>old</p>", 22));
    FillRequired(ClosedPortAddress(), "public_html");
    dialog->GetDlgItemAs<QCheckBox>(IDC_REPLACE_CHECK)->click();
    dialog->SetDlgItemText(IDC_REPLACE_PATTERN, "old");
    dialog->SetDlgItemText(IDC_REPLACE_TO, "new");
    dialog->GetDlgItemAs<QRadioButton>(modeButton)->click();
    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    EXPECT_EQ(ReadFile(targetPath()), std::string(expected, 22));
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplacementJobTest,
                         testing::Values(std::make_pair(IDC_REPLACE_ONCE, "<p>new</p>\0<p>old</p>"),
                                         std::make_pair(IDC_REPLACE_ALL,
                                                        "<p>new</p>\0<p>new</p>")));

TEST_F(WorkflowTest, ReplacementIsSkippedWhenTheBoxIsOff) {
    WriteFile(sourcePath(), "<p>old</p>");
    FillRequired(ClosedPortAddress(), "public_html");
    dialog->SetDlgItemText(IDC_REPLACE_PATTERN, "old");
    dialog->SetDlgItemText(IDC_REPLACE_TO, "new");
    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    EXPECT_EQ(ReadFile(targetPath()), "<p>old</p>");
}

}  // namespace
