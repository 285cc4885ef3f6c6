// The preview of a rewrite: the changed lines it finds, and the window's "Preview" that makes
// it on a worker thread with the update's own rewrite, writing and uploading nothing.
#include "workflow/rewrite_preview.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTextBrowser>
#include <filesystem>

#include "support/ftp_test_server.h"
#include "tests/workflow/workflow_fixture.h"
#include "ui/preview_dialog.h"
#include "workflow/replacement_stage.h"

namespace {

TEST(DiffLinesTest, ListsEachChangedRunOfLinesWithItsPlace) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
        /// lineBefore, lineAfter, before, after of each change.
        std::vector<std::tuple<std::size_t, std::size_t, std::string, std::string>> changes;
    };
    const Case cases[] = {
        {"same text", "a\nb\n", "a\nb\n", {}},
        {"one line", "a\nb\nc", "a\nB\nc", {{2, 2, "b", "B"}}},
        {"first and last", "a\nb\nc", "A\nb\nC", {{1, 1, "a", "A"}, {3, 3, "c", "C"}}},
        {"line split in two", "a\nb c\nd", "a\nb\nc\nd", {{2, 2, "b c", "b\nc"}}},
        {"line removed", "a\nb\nc", "a\nc", {{2, 2, "b", ""}}},
        {"lines joined", "a\nb\nc\nd", "a\nbc\nd", {{2, 2, "b\nc", "bc"}}},
        {"repeated lines", "x\n\nx\n\nx", "y\n\nx\n\ny", {{1, 1, "x", "y"}, {5, 5, "x", "y"}}},
        {"final line feed added", "a\nb", "a\nb\n", {{3, 3, "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // more starts true to check that DiffLines clears it when every change fits under the
        // limit of 10.
        bool more = true;
        const std::vector<PreviewChange> changes = DiffLines(c.before, c.after, 10, more);
        EXPECT_FALSE(more);
        ASSERT_EQ(changes.size(), c.changes.size());
        for (std::size_t k = 0; k < changes.size(); ++k) {
            const auto& [lineBefore, lineAfter, before, after] = c.changes[k];
            EXPECT_EQ(changes[k].lineBefore, lineBefore);
            EXPECT_EQ(changes[k].lineAfter, lineAfter);
            EXPECT_EQ(changes[k].before, before);
            EXPECT_EQ(changes[k].after, after);
        }
    }
}

TEST(DiffLinesTest, MarksTheChangedSpanAndStopsAtTheLimit) {
    bool more = false;
    std::vector<PreviewChange> changes = DiffLines("<p>old text</p>", "<p>new text</p>", 10, more);
    ASSERT_EQ(changes.size(), 1u);
    // A prefix of 3 is "<p>" and a suffix of 9 is " text</p>", which leaves "old" and "new" as the
    // marked span.
    EXPECT_EQ(changes[0].samePrefix, 3u);
    EXPECT_EQ(changes[0].sameSuffix, 9u);  // " text</p>"

    changes = DiffLines("a\nx\nb\nx\nc\nx\nd", "A\nx\nB\nx\nC\nx\nD", 2, more);
    EXPECT_TRUE(more);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].lineBefore, 3u);
    EXPECT_EQ(changes[1].after, "B");
}

/// The window's preview on a source in the working directory, with a real FTP server filled
/// in so that any upload would show.
class PreviewTest : public WorkflowTest {
protected:
    // A real server is filled in so that any connection would show among its events.
    FtpTestServer server{"user", "secret"};

    void SetUp() override {
        WorkflowTest::SetUp();
        ASSERT_TRUE(server.running());
        std::filesystem::create_directory(server.home() + "/public_html");
        FillRequired(server.address(), "public_html");
    }

    void SetReplacement(const std::string& pattern, const std::string& replacement,
                        int modeButton = IDC_REPLACE_ALL) {
        // Clicking toggles the box, so it is clicked only while unchecked; otherwise a second call
        // would switch the replacement off.
        if (dialog->IsDlgButtonChecked(IDC_REPLACE_CHECK) == 0) {
            dialog->GetDlgItemAs<QCheckBox>(IDC_REPLACE_CHECK)->click();
        }
        dialog->SetDlgItemText(IDC_REPLACE_PATTERN, pattern);
        dialog->SetDlgItemText(IDC_REPLACE_TO, replacement);
        dialog->GetDlgItemAs<QRadioButton>(modeButton)->click();
    }

    /// Chooses "Preview" and waits for its result.
    const RewritePreview& Preview() {
        // Triggering the item starts the rewrite on a worker thread, and the loop below handles
        // events until the window stops running.
        dialog->PreviewItem()->trigger();
        CPreviewDialog* window = dialog->PreviewWindow();
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(ProcessEventsUntil([&] { return !window->Running(); }));
        return *window->Shown();
    }

    std::string Summary() const { return dialog->PreviewWindow()->Summary()->text().toStdString(); }

    void ExpectNothingWrittenOrUploaded() {
        // Nothing may reach the target folder or the server, the server may log no CONNECT, and no
        // update outcome may be recorded.
        EXPECT_TRUE(std::filesystem::is_empty(targetDirectory()));
        EXPECT_TRUE(std::filesystem::is_empty(server.home() + "/public_html"));
        for (const std::string& line : server.Events()) {
            EXPECT_NE(line, "CONNECT");
        }
        EXPECT_FALSE(dialog->LastOutcome().has_value());
    }
};

TEST_F(PreviewTest, ListsTheReplacementsAndChangedLinesOfATableOfPages) {
    std::string large;
    // Numbered list items are added until the page reaches 3 MiB.
    for (int item = 1; large.size() < 3 * 1024 * 1024; ++item) {
        large += "<li>item " + std::to_string(item) + "</li>\n";
    }
    struct Case {
        const char* name;
        std::string page;
        const char* pattern;
        const char* replacement;
        int replacements;
        std::size_t changes;
        bool more;
        std::string firstBefore;
        std::string firstAfter;
    };
    // The large case only matches item numbers that end in 0. For example "<li>item 10</li>"
    // becomes "<li>entry 1</li>", and its changes stop at kPreviewChangeLimit.
    const Case cases[] = {
        {"no match", "<p>old</p>\n", "missing", "x", 0, 0, false, "", ""},
        {"NUL byte in the page", std::string("<p>a\0b</p>\n<hr>\n<p>a</p>\n", 25), "a", "A", 2, 2,
         false, std::string("<p>a\0b</p>", 10), std::string("<p>A\0b</p>", 10)},
        {"several MB", large, "item (\\d+)0<", "entry $1<", 0, kPreviewChangeLimit, true,
         "<li>item 10</li>", "<li>entry 1</li>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(sourcePath(), c.page);
        SetReplacement(c.pattern, c.replacement);
        const RewritePreview& preview = Preview();
        EXPECT_EQ(preview.error, "");
        EXPECT_EQ(preview.bytesBefore, c.page.size());
        // A count of 0 together with expected changes means no exact count is given. The count
        // then only has to exceed the number of changes listed, since the list is cut at the
        // limit.
        if (c.replacements > 0) {
            EXPECT_EQ(preview.replacements, c.replacements);
        } else if (c.changes > 0) {
            EXPECT_GT(preview.replacements, static_cast<int>(c.changes));
        } else {
            EXPECT_EQ(preview.replacements, 0);
            // When nothing matches, the summary must say the pattern "matches nothing".
            EXPECT_NE(Summary().find("matches nothing"), std::string::npos) << Summary();
        }
        EXPECT_EQ(preview.changes.size(), c.changes);
        EXPECT_EQ(preview.moreChanges, c.more);
        if (!preview.changes.empty()) {
            EXPECT_EQ(preview.changes[0].before, c.firstBefore);
            EXPECT_EQ(preview.changes[0].after, c.firstAfter);
        }
        ExpectNothingWrittenOrUploaded();
    }
}

TEST_F(PreviewTest, ShowsNulAndInvalidBytesVisiblyInTheChangedLines) {
    // The 18 bytes hold 0xFF, which is not valid UTF-8, and a NUL, so both must be made visible.
    WriteFile(sourcePath(), std::string("<p>\xff old \0 ok</p>\n", 18));
    SetReplacement("old", "新");
    Preview();
    const std::string shown = dialog->PreviewWindow()->ChangesView()->toPlainText().toStdString();
    // The view writes the invalid byte as "\xFF" and the NUL as "\0", in the old line and in the
    // new one.
    EXPECT_NE(shown.find("\\xFF old \\0 ok"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\\xFF 新 \\0 ok"), std::string::npos) << shown;
    EXPECT_NE(Summary().find("1 replacement;"), std::string::npos) << Summary();
}

/// Makes the engine stop a search after a few steps while it lives.
class TinyWorkLimits {
public:
    // The tight limits are set on construction and the previous ones are kept. The destructor
    // restores them, even when a test ends early on an ASSERT.
    TinyWorkLimits() : previous_(SetReplacementWorkLimits(CWorkLimits{1000, 5000, 1})) {}
    ~TinyWorkLimits() { SetReplacementWorkLimits(previous_); }

private:
    std::optional<CWorkLimits> previous_;
};

TEST_F(PreviewTest, ShowsAStoppedPatternAndAFileErrorAsErrors) {
    TinyWorkLimits limits;
    WriteFile(sourcePath(), std::string(64 * 1024, 'a'));
    SetReplacement("(a|aa)+b\\1", "x");
    // The item is triggered directly instead of through Preview(), so that Running can be checked
    // while the rewrite is still underway.
    dialog->PreviewItem()->trigger();
    // The rewrite runs off the window's thread: the window handles events meanwhile.
    EXPECT_TRUE(dialog->PreviewWindow()->Running());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dialog->PreviewWindow()->Running(); }));
    const RewritePreview& stopped = *dialog->PreviewWindow()->Shown();
    EXPECT_TRUE(stopped.stopped);
    // The summary has to start with "Error:" and quote the pattern that ran out of work.
    EXPECT_EQ(Summary().rfind("Error: The pattern \"(a|aa)+b\\1\" needed too much work", 0), 0u)
        << Summary();

    // Then a missing source is shown as an error that names the file.
    dialog->SetDlgItemText(IDC_SOURCE_FILE, work / "missing.htm");
    const RewritePreview& missing = Preview();
    EXPECT_FALSE(missing.stopped);
    EXPECT_NE(Summary().find("missing.htm"), std::string::npos) << Summary();
    EXPECT_EQ(Summary().rfind("Error: ", 0), 0u) << Summary();
    ExpectNothingWrittenOrUploaded();
    // The preview reports the problem in its own window and raises no message box.
    EXPECT_TRUE(boxes.texts().empty());  // the preview window says it, no error box
}

TEST_F(PreviewTest, AgreesWithTheUpdateThatFollows) {
    // "\b" finds four standalone "2025"s over three lines; the hyphen in "2025-2025" is a word
    // boundary, so both halves count.
    WriteFile(sourcePath(), "<p>2025</p>\n<p>(c) 2025 Tide</p>\n<p>2025-2025</p>\n");
    SetReplacement("\\b2025\\b", "2026");
    const RewritePreview preview = Preview();
    ExpectNothingWrittenOrUploaded();
    Click(IDC_UPDATE_IMMEDIATELY);
    ASSERT_TRUE(WaitUntilReported());
    ASSERT_TRUE(dialog->LastOutcome()->Completed()) << dialog->LastOutcome()->reason;
    EXPECT_EQ(preview.replacements, 4);
    EXPECT_EQ(dialog->LastOutcome()->replacements, preview.replacements);
    // The update's byte count equals the preview's bytesAfter, so the preview ran the same
    // rewrite.
    EXPECT_EQ(dialog->LastOutcome()->bytes, preview.bytesAfter);
    const std::string published = ReadFile(server.home() + "/public_html/index.htm");
    EXPECT_EQ(published, "<p>2026</p>\n<p>(c) 2026 Tide</p>\n<p>2026-2026</p>\n");
    // The three neighbouring changed lines form one change, whose after text plus the final line
    // feed is the whole published page.
    ASSERT_EQ(preview.changes.size(), 1u);  // three neighbouring lines make one change
    EXPECT_EQ(preview.changes[0].after + "\n", published);
}

TEST_F(PreviewTest, SaysWhenTheReplacementIsOff) {
    WriteFile(sourcePath(), "<p>old</p>");
    dialog->SetDlgItemText(IDC_REPLACE_PATTERN, "old");
    const RewritePreview& preview = Preview();
    EXPECT_FALSE(preview.replaceEnabled);
    EXPECT_TRUE(preview.changes.empty());
    // The 10 bytes are the length of "<p>old</p>", reported while no rewrite runs.
    EXPECT_EQ(Summary(),
              "The replacement is off: an update publishes the page as it is (10 bytes).");
}

TEST(RulePreviewTest, ListsEachRuleWithItsCountAndFindings) {
    TemporaryDirectory directory;
    WriteFile(directory / "page.html", "<p>2019</p>\n<p>old 2019</p>\n");
    JobSettings settings;
    settings.sourcePath = directory / "page.html";
    // The rules are previewed straight from settings with PreviewRewrite, with no window or dialog
    // involved.
    settings.replaceEnabled = 1;
    RewriteRule first;
    first.pattern = "2019";
    first.replacement = "2020";
    first.mode = "ALL";
    RewriteRule second;
    second.pattern = "old\\h";
    second.replacement = "new";
    RewriteRule third;
    third.pattern = "p>";
    third.replacement = "P>";
    third.mode = "ALL";
    // The third rule is listed but not applied, so it adds nothing to the total of 2.
    third.enabled = false;
    SetRules(settings, {first, second, third});
    const RewritePreview preview = PreviewRewrite(settings);
    EXPECT_EQ(preview.error, "");
    ASSERT_EQ(preview.rules.size(), 3u);
    // "2019" occurs twice, so the first rule makes 2 replacements. The second matches nothing and
    // gives one ReadDifferently finding that the HTML places at column 4.
    EXPECT_EQ(preview.rules[0].replacements, 2);
    EXPECT_EQ(preview.rules[1].replacements, 0);
    ASSERT_EQ(preview.rules[1].findings.size(), 1u);
    EXPECT_EQ(preview.rules[1].findings[0].kind, FindingKind::ReadDifferently);
    EXPECT_FALSE(preview.rules[2].applied);
    EXPECT_EQ(preview.replacements, 2);
    const std::string html = CPreviewDialog::RulesHtml(preview).toStdString();
    EXPECT_NE(html.find("Rule 1"), std::string::npos) << html;
    EXPECT_NE(html.find("2 replacements"), std::string::npos) << html;
    EXPECT_NE(html.find("Read differently at column 4"), std::string::npos) << html;
    EXPECT_NE(html.find("disabled"), std::string::npos) << html;

    // A further rule with a malformed pattern is refused before anything runs.
    second.pattern = "old[";
    // The malformed "old[" refuses the whole preview with an error naming rule 2 and column 4, yet
    // both rules are still listed.
    SetRules(settings, {first, second});
    const RewritePreview refused = PreviewRewrite(settings);
    EXPECT_NE(refused.error.find("rule 2 (\"old[\") is malformed at column 4"), std::string::npos)
        << refused.error;
    ASSERT_EQ(refused.rules.size(), 2u);
    EXPECT_EQ(refused.rules[1].findings[0].kind, FindingKind::Malformed);
}

}  // namespace
