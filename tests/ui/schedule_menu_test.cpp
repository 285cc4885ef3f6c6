// The window's "Schedule" menu, its preview window and its status row as a user meets them:
// reached from the keyboard, and with their texts whole in English and in Chinese. Leaves
// screenshots in build/test/screenshots/ ("@2x" under QT_SCALE_FACTOR=2).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <set>

#include "resources/resource_ids.h"
#include "support/environment_scope.h"
#include "support/event_loop.h"
#include "support/message_box_recorder.h"
#include "support/temporary_directory.h"
#include "ui/main_dialog.h"
#include "ui/preview_dialog.h"
#include "workflow/upload_status_message.h"

namespace {

/// The screenshot's path; a scaled desktop's carries "@2x" (or its own factor).
QString ScreenshotPath(const QString& name) {
    // mkpath creates the folder and any missing parents, and succeeds if they already exist.
    const QString folder = QString(TIDEWELL_BINARY_DIR) + "/screenshots";
    QDir().mkpath(folder);
    const qreal ratio = qApp->devicePixelRatio();
    const QString suffix = ratio > 1.0 ? QStringLiteral("@%1x").arg(ratio) : QString();
    return folder + "/" + name + suffix + ".png";
}

/// `window` with `popup` drawn where it stands on the screen.
QPixmap GrabWithPopup(QWidget& window, QWidget& popup) {
    // The popup is a separate top-level widget and is not part of window.grab(). It is grabbed on
    // its own and painted at the difference between the two global positions.
    QPixmap shot = window.grab();
    QPainter painter(&shot);
    painter.drawPixmap(popup.mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)),
                       popup.grab());
    return shot;
}

/// Whether `label` shows its whole text in its width.
bool ShowsWhole(const QLabel* label) {
    // Measures the text as a single line, so a label that wraps can fail this check even when it
    // shows everything; hence the wordWrap alternative used for the summary.
    return label->fontMetrics().horizontalAdvance(label->text()) <= label->width();
}

class ScheduleMenuTest : public testing::Test {
protected:
    void SetUp() override { dialog.InitDialog(); }

    // Key events such as Alt+S reach the menu bar only when the window is active, so the test
    // waits for that.
    void ShowActive() {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    /// Runs a preview and waits for its result.
    CPreviewDialog& Preview() {
        // The preview window is looked up after the trigger. The wait is an EXPECT, so the window
        // is still returned on a timeout.
        dialog.PreviewItem()->trigger();
        CPreviewDialog* window = dialog.PreviewWindow();
        EXPECT_TRUE(ProcessEventsUntil([&] { return !window->Running(); }));
        return *window;
    }

    TemporaryDirectory directory;
    CurrentDirectoryScope inDirectory{directory.path()};
    EnvironmentVariableScope stateHome{"XDG_STATE_HOME", (directory / "state").c_str()};
    MessageBoxRecorder boxes;
    CMainDialog dialog;
};

TEST_F(ScheduleMenuTest, AltSOpensTheMenuAndEachItemHasItsOwnMnemonic) {
    QMenu* menu = dialog.ScheduleMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(dialog.findChild<QMenuBar*>()->actions().contains(menu->menuAction()));
    // insert() returns false in .second for a letter already taken; the check lowers its case
    // first, so "S" and "s" count as the same.
    std::set<QChar> letters;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator()) {
            continue;
        }
        // Every item other than a separator must carry an &, and the mnemonic is the character
        // after it.
        const qsizetype amp = item->text().indexOf('&');
        ASSERT_GE(amp, 0) << item->text().toStdString();
        EXPECT_TRUE(letters.insert(item->text().at(amp + 1).toLower()).second)
            << item->text().toStdString();
    }
    EXPECT_EQ(dialog.PreviewItem()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

    ShowActive();
    QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
    // The popup appears through the event loop, so the test waits for it before taking the
    // screenshot.
    ASSERT_TRUE(ProcessEventsUntil([&] { return menu->isVisible(); }));
    EXPECT_TRUE(GrabWithPopup(dialog, *menu).save(ScreenshotPath("schedule_menu")));
    // "L" chooses "Open run log", which says that there is no log yet.
    QTest::keyClick(menu, Qt::Key_L);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !boxes.texts().empty(); }));
    EXPECT_NE(boxes.texts()[0].find("does not exist yet"), std::string::npos);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(ScheduleMenuTest, CtrlPOpensThePreviewFromAField) {
    ShowActive();
    QLineEdit* field = dialog.GetDlgItemAs<QLineEdit>(IDC_FTP_USER);
    field->setFocus();
    // With no source file set, the preview reports an empty source. The field staying empty shows
    // that Ctrl+P was taken as the shortcut and not typed into the field.
    QTest::keyClick(field, Qt::Key_P, Qt::ControlModifier);
    ASSERT_NE(dialog.PreviewWindow(), nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dialog.PreviewWindow()->Running(); }));
    EXPECT_TRUE(dialog.PreviewWindow()->isVisible());
    EXPECT_EQ(dialog.PreviewWindow()->Summary()->text(), "Error: Source File is Empty!");
    EXPECT_EQ(field->text(), "");  // the key did not reach the field
}

TEST_F(ScheduleMenuTest, StatusRowAndPreviewShowTheirTextsWholeInEnglishAndChinese) {
    // The length 21 is needed because the literal holds \0, which would end a plain char* string
    // early. The 21 bytes are "<p>a NUL ", the NUL, " and ", the 0xFF byte, "</p>" and the line
    // feed.
    const std::string page = std::string("<h1>潮汐 Tidewell</h1>\n<p>旧的文字 old text</p>\n") +
                             "<hr>\n" + std::string("<p>a NUL \0 and \xff</p>\n", 21) +
                             "<hr>\n<p>" + std::string(3000, 'x') + " old</p>\n";
    WriteFile(directory / "首页.htm", page);
    dialog.SetDlgItemText(IDC_SOURCE_FILE, directory / "首页.htm");
    dialog.SetDlgItemText(IDC_TARGET_PATH, directory / "网站");
    dialog.GetDlgItemAs<QCheckBox>(IDC_REPLACE_CHECK)->click();
    // The pattern matches 4 times: 旧的文字, the old in "old text", NUL, and the old at the end of the
    // long line.
    dialog.SetDlgItemText(IDC_REPLACE_PATTERN, "旧的文字|old|NUL");
    dialog.SetDlgItemText(IDC_REPLACE_TO, "新的文字");
    dialog.CheckRadioButton(IDC_REPLACE_ONCE, IDC_REPLACE_ALL, IDC_REPLACE_ALL);

    // A run of the started schedule reports a refused login; the schedule then waits for
    // 03:00:00.
    dialog.Scheduler()->Start(CMainDialog::kWindowJob);
    UpdateOutcome outcome;
    outcome.failure = FailureKind::Network;
    outcome.reason = "Login refused by ftp.example.com: 530 Login incorrect.";
    // The outcome is passed by address in the LPARAM, so it must stay alive for the whole call.
    dialog.SendMessage(WM_UPLOAD_STATUS, reinterpret_cast<WPARAM>(kUploadError),
                       reinterpret_cast<LPARAM>(&outcome));
    dialog.show();
    auto* row = dialog.findChild<QWidget*>("statusRow");
    ASSERT_NE(row, nullptr);
    auto* last = row->findChild<QLabel*>("statusLast");
    auto* next = row->findChild<QLabel*>("statusNext");
    // Widths are only set once the shown window has been laid out.
    ASSERT_TRUE(ProcessEventsUntil([&] { return last->width() > 0; }));
    // "Next update: " is 13 characters long, space included.
    EXPECT_EQ(next->text().left(13), "Next update: ");
    EXPECT_TRUE(ShowsWhole(next)) << next->text().toStdString();
    EXPECT_TRUE(ShowsWhole(last)) << last->text().toStdString();
    // The last-status label shows either the whole status line or a shortened one ending in
    // U+2026.
    EXPECT_TRUE(last->text() == QString::fromStdString(dialog.CurrentStatusLine().last) ||
                last->text().endsWith(QChar(0x2026)))
        << last->text().toStdString();
    EXPECT_FALSE(last->geometry().intersects(next->geometry()));
    EXPECT_TRUE(row->rect().contains(next->geometry()));
    EXPECT_GE(row->geometry().top(), dialog.ClientArea()->geometry().bottom());
    EXPECT_TRUE(dialog.grab().save(ScreenshotPath("main_window_status")));

    CPreviewDialog& preview = Preview();
    ASSERT_TRUE(preview.Shown().has_value());
    EXPECT_EQ(preview.Shown()->error, "");
    EXPECT_EQ(preview.Shown()->replacements, 4);
    // The changes view uses non-breaking spaces (U+00A0); turning them into plain spaces lets
    // plain strings match.
    const QString shown = preview.ChangesView()->toPlainText().replace(QChar(0xA0), u' ');
    EXPECT_TRUE(shown.contains(QString::fromUtf8("+ <p>新的文字 新的文字 text</p>")))
        << shown.toStdString();
    // The NUL byte is shown as \0 and the 0xFF byte as \xFF.
    EXPECT_TRUE(shown.contains(QString::fromUtf8("a 新的文字 \\0 and \\xFF")))
        << shown.toStdString();
    // The long line keeps only its last 159 x's. The 2 844 bytes left out are the 3 bytes of <p>
    // plus 3000 − 159 = 2841 x's.
    EXPECT_TRUE(shown.contains("+ [… 2 844 bytes …]" + QString(159, 'x') +
                               QString::fromUtf8(" 新的文字</p>")))
        << shown.toStdString();
    EXPECT_TRUE(ShowsWhole(preview.Summary()) || preview.Summary()->wordWrap());
    EXPECT_TRUE(preview.grab().save(ScreenshotPath("preview_window")));
}

TEST_F(ScheduleMenuTest, PreviewOfAPageWithCrLfLineEndsShowsTheLinesWithoutTheirCarriageReturns) {
    WriteFile(directory / "index.htm", "<p>(c) 2025</p>\r\n<p>same</p>\r\n<p>2025</p>\r\n");
    dialog.SetDlgItemText(IDC_SOURCE_FILE, directory / "index.htm");
    dialog.SetDlgItemText(IDC_TARGET_PATH, directory / "out");
    dialog.GetDlgItemAs<QCheckBox>(IDC_REPLACE_CHECK)->click();
    dialog.CheckRadioButton(IDC_REPLACE_ONCE, IDC_REPLACE_ALL, IDC_REPLACE_ALL);
    // Each case sets a pattern and a replacement, the number of replacements expected, a text that
    // must appear in the changes, and one that must not.
    const struct {
        const char* pattern;
        const char* replacement;
        int replacements;
        const char* shownPart;  // in the changes, with non-breaking spaces as spaces
        const char* absentPart;
    } cases[] = {
        {"2025", "2026", 2, "+ <p>2026</p>", "\\x0D"},
        // A pattern that takes the carriage returns away shows them as the change.
        {"\\r", "", 3, "  <p>same</p>\\x0D\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        dialog.SetDlgItemText(IDC_REPLACE_PATTERN, c.pattern);
        dialog.SetDlgItemText(IDC_REPLACE_TO, c.replacement);
        CPreviewDialog& preview = Preview();
        ASSERT_TRUE(preview.Shown().has_value());
        EXPECT_EQ(preview.Shown()->replacements, c.replacements);
        const QString shown = preview.ChangesView()->toPlainText().replace(QChar(0xA0), u' ');
        EXPECT_TRUE(shown.contains(c.shownPart)) << shown.toStdString();
        // An empty absentPart means the case has nothing that must be absent.
        if (c.absentPart[0] != '\0') {
            EXPECT_FALSE(shown.contains(c.absentPart)) << shown.toStdString();
        }
    }
    // Previews in this test write nothing to the target folder.
    EXPECT_FALSE(FileExists(directory / "out/index.htm"));
}

}  // namespace
