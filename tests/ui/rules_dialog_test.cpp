// The rules editor through its real widgets, on its own and opened from the window's Schedule
// menu, and the window's pattern field with its findings and its question before a malformed
// pattern is saved.
#include "ui/rules_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "resources/resource_ids.h"
#include "support/environment_scope.h"
#include "support/message_box_recorder.h"
#include "support/temporary_directory.h"
#include "ui/main_dialog.h"
#include "workflow/settings_file.h"

namespace {

/// Answers the rules' questions in place of the user and keeps what was asked.
class QuestionRecorder {
public:
    // Installs a handler that records each question and replies with the current value of answer,
    // and keeps the handler it replaced. A test can change answer between two clicks, so the same
    // dialog first refuses and then accepts.
    QuestionRecorder() {
        previous_ = SetRulesQuestion([this](const std::string& question) {
            asked.push_back(question);
            return answer;
        });
    }
    // Puts the replaced handler back. The installed lambda captures this, so it must not outlive
    // the recorder. Copying is deleted because a copy's destructor would restore the handler a
    // second time.
    ~QuestionRecorder() { SetRulesQuestion(std::move(previous_)); }
    QuestionRecorder(const QuestionRecorder&) = delete;
    QuestionRecorder& operator=(const QuestionRecorder&) = delete;

    std::vector<std::string> asked;
    // False by default, so any question asked is declined unless a test sets answer to true first.
    bool answer = false;

private:
    RulesQuestion previous_;
};

// Rule 1 of the dialog tests: a plain pattern with mode "ALL", valid and with no findings.
RewriteRule FirstRule() {
    RewriteRule rule;
    rule.pattern = "2019";
    rule.replacement = "2020";
    rule.mode = "ALL";
    return rule;
}

// Replaces the whole text of the edit through key events, as a user would type it. Selecting all
// and deleting first makes the typed text replace the old text rather than being appended to it.
void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

TEST(RulesDialogTest, AddsEditsReordersAndRemovesRulesWithFindingsAsTyped) {
    QuestionRecorder questions;
    CRulesDialog dialog({FirstRule()});
    dialog.show();
    ASSERT_EQ(dialog.List()->count(), 1);
    // Rule 1 stays first and on.
    EXPECT_FALSE(dialog.RemoveButton()->isEnabled());
    EXPECT_FALSE(dialog.EnabledBox()->isEnabled());
    EXPECT_TRUE(dialog.EnabledBox()->isChecked());
    // Checked after show(), since the widths are laid out only then.
    EXPECT_GE(dialog.PatternEdit()->width(), 520);

    // Add puts the new rule after rule 1 and selects it, so the edits that follow apply to row 1.
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.List()->currentRow(), 1);
    // The pattern \d{4 has an opening brace that is never closed. The brace is the third
    // character, so the finding names column 3.
    Type(dialog.PatternEdit(), QStringLiteral("\\d{4"));
    EXPECT_NE(dialog.FindingsLabel()->text().indexOf(
                  QStringLiteral("Malformed at column 3: the count's braces are not closed")),
              -1)
        << dialog.FindingsLabel()->text().toStdString();
    // The list row of the rule is marked as well, not only the findings label.
    EXPECT_NE(dialog.List()->item(1)->text().indexOf(QStringLiteral("[malformed]")), -1);
    Type(dialog.PatternEdit(), QStringLiteral("\\d{4}"));
    EXPECT_EQ(dialog.FindingsLabel()->text(),
              QStringLiteral("None: the pattern reads as written."));
    // The replacement, flags i and m, must-match and Once set here all come back in rules[2]
    // below.
    Type(dialog.ReplacementEdit(), QStringLiteral("%{date:%Y}"));
    dialog.FlagBox('i')->click();
    dialog.FlagBox('m')->click();
    dialog.MustMatchBox()->click();
    dialog.OnceButton()->click();

    // The third rule is added at row 2 and turned off. Moving it up takes it to row 1, which
    // pushes the \d{4} rule down to row 2. Up is then disabled because row 0 is rule 1.
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    Type(dialog.PatternEdit(), QStringLiteral("third"));
    dialog.EnabledBox()->click();  // off
    QTest::mouseClick(dialog.UpButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.List()->currentRow(), 1);
    EXPECT_FALSE(dialog.UpButton()->isEnabled());  // never above rule 1

    // A fourth rule is added and removed straight away, leaving three rules.
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    Type(dialog.PatternEdit(), QStringLiteral("gone"));
    QTest::mouseClick(dialog.RemoveButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.List()->count(), 3);

    // No pattern is malformed now, so OK asks nothing and accepts.
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(questions.asked.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const std::vector<RewriteRule> rules = dialog.Rules();
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].pattern, "2019");
    EXPECT_EQ(rules[1].pattern, "third");
    EXPECT_FALSE(rules[1].enabled);
    EXPECT_EQ(rules[2].pattern, "\\d{4}");
    EXPECT_EQ(rules[2].replacement, "%{date:%Y}");
    EXPECT_EQ(rules[2].flags, "im");
    EXPECT_EQ(rules[2].mode, "Once");
    EXPECT_TRUE(rules[2].mustMatch);
    EXPECT_TRUE(rules[2].enabled);
}

TEST(RulesDialogTest, OkAsksBeforeKeepingAMalformedPattern) {
    QuestionRecorder questions;
    RewriteRule broken = FirstRule();
    // The set opened by [ at the first character is never closed, hence column 1.
    broken.pattern = "[0-9{4}";
    CRulesDialog dialog({FirstRule(), broken});
    dialog.show();
    // The recorder answers false, so the dialog stays open with the malformed rule (row 1)
    // selected.
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_NE(questions.asked[0].find("rule 2 is malformed:\nMalformed at column 1: the set [ is "
                                      "not closed"),
              std::string::npos)
        << questions.asked[0];
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.List()->currentRow(), 1);
    questions.answer = true;
    // With the answer now true, the same click accepts and closes the dialog.
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Members are built in declaration order: the directory, then the working directory and the state
// home moved into it, then both recorders, and the window last. They are destroyed in reverse
// order, so the window goes first.
class WindowRulesTest : public testing::Test {
protected:
    TemporaryDirectory directory;
    CurrentDirectoryScope inDirectory{directory.path()};
    EnvironmentVariableScope stateHome{"XDG_STATE_HOME", (directory / "state").c_str()};
    MessageBoxRecorder boxes;
    QuestionRecorder questions;
    CMainDialog dialog;

    void SetUp() override {
        SetSettingsFile("");
        dialog.InitDialog();
    }

    // Finds the item by object name rather than by its text. Returns null when it is absent, which
    // the test asserts against.
    QAction* RulesItem() {
        for (QAction* item : dialog.ScheduleMenu()->actions()) {
            if (item->objectName() == QStringLiteral("rulesItem")) {
                return item;
            }
        }
        return nullptr;
    }
};

TEST_F(WindowRulesTest, RulesFromTheScheduleMenuKeepRuleOneInTheReplaceFields) {
    // The editor's rule 1 is read from these two fields.
    dialog.SetDlgItemText(IDC_REPLACE_PATTERN, "old");
    dialog.SetDlgItemText(IDC_REPLACE_TO, "new");
    QAction* item = RulesItem();
    ASSERT_NE(item, nullptr);
    bool sawRuleOne = false;
    // The editor opened by the menu item is modal, so these steps are queued with a zero delay and
    // run inside its event loop. A failed ASSERT here only leaves the lambda.
    QTimer::singleShot(0, [&] {
        auto* rules = qobject_cast<CRulesDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(rules, nullptr);
        sawRuleOne = rules->PatternEdit()->text() == QStringLiteral("old");
        Type(rules->PatternEdit(), QStringLiteral("older"));
        QTest::mouseClick(rules->AddButton(), Qt::LeftButton);
        Type(rules->PatternEdit(), QStringLiteral("(c) \\d{4}"));
        Type(rules->ReplacementEdit(), QStringLiteral("(c) %{date:%Y}"));
        QTest::mouseClick(rules->OkButton(), Qt::LeftButton);
    });
    // The checks after this line rely on trigger returning only once the queued steps have clicked
    // OK.
    item->trigger();
    EXPECT_TRUE(sawRuleOne);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_REPLACE_PATTERN), "older");
    // Saving writes Setting.ini into the temporary working directory, with CRLF line ends. Rule 1
    // is written as SREPLACE and the added rule as SREPLACE2 and TREPLACE2.
    dialog.GetDlgItemAs<QPushButton>(IDC_SAVE_SETTING)->click();
    const std::string saved = ReadFile(directory / "Setting.ini");
    EXPECT_NE(saved.find("SREPLACE=older\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("SREPLACE2=(c) \\d{4}\r\nTREPLACE2=(c) %{date:%Y}\r\n"), std::string::npos)
        << saved;
}

TEST_F(WindowRulesTest, ThePatternFieldShowsItsFindingsAndSavingAMalformedOneAsks) {
    QLineEdit* pattern = dialog.GetDlgItemAs<QLineEdit>(IDC_REPLACE_PATTERN);
    dialog.GetDlgItemAs<QCheckBox>(IDC_REPLACE_CHECK)->click();
    // The ) is the fifth character and closes no group, so the finding names column 5.
    Type(pattern, QStringLiteral("2019)"));
    EXPECT_NE(pattern->toolTip().indexOf(QStringLiteral("Malformed at column 5: this ) closes "
                                                        "no group")),
              -1)
        << pattern->toolTip().toStdString();
    // The first save asks and is refused, so the file either does not exist or lacks the malformed
    // pattern.
    dialog.GetDlgItemAs<QPushButton>(IDC_SAVE_SETTING)->click();
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_FALSE(FileExists(directory / "Setting.ini") &&
                 ReadFile(directory / "Setting.ini").find("SREPLACE=2019)") != std::string::npos);
    questions.answer = true;
    dialog.GetDlgItemAs<QPushButton>(IDC_SAVE_SETTING)->click();
    EXPECT_NE(ReadFile(directory / "Setting.ini").find("SREPLACE=2019)\r\n"), std::string::npos);

    // A pattern without findings leaves the tooltip empty.
    Type(pattern, QStringLiteral("2019"));
    EXPECT_TRUE(pattern->toolTip().isEmpty());
}

}  // namespace
