/*
 * Drives CFolderDialog by running it modally and acting on it from a zero-delay timer, which fires
 * once the modal loop is running. The fixture makes a temporary home holding site/pages, saves the
 * current directory in SetUp and restores it in TearDown. Tests check the caption, options,
 * buttons and hidden file-name widgets. They also check that Select writes the displayed folder,
 * not a highlighted child, into the QString given to the constructor, and that Cancel and closing
 * leave it as it was. Neither accepting nor rejecting may change the process's current directory.
 */
#include "ui/folder_dialog.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "support/button_lookup.h"
#include "support/qt_print.h"

namespace {

/// Runs the chooser modally and lets `user` act on it once it is on screen.
int RunChooser(CFolderDialog& chooser, const std::function<void()>& user) {
    // A zero-delay timer fires only after DoModal has entered its event loop, so `user` acts on a
    // shown dialog; with the chooser as context, the call is dropped if the chooser is destroyed
    // first.
    QTimer::singleShot(0, &chooser, user);
    return chooser.DoModal();
}

class FolderDialogTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkpath("site/pages"));
        // Saved so TearDown can put back a current directory that the chooser might change.
        savedCurrent = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(savedCurrent); }

    // cleanPath removes doubled and trailing slashes, so Path("site") compares equal to the folder
    // the dialog reports.
    QString Path(const QString& relative) const {
        return QDir::cleanPath(home.path() + "/" + relative);
    }

    QTemporaryDir home;
    QString savedCurrent;
};

TEST_F(FolderDialogTest, ShowsFoldersOnlyWithOurCaptionAndButton) {
    QString folder;
    CFolderDialog chooser(&folder);
    EXPECT_EQ(chooser.windowTitle(), "Choose folder");
    EXPECT_TRUE(chooser.testOption(QFileDialog::ShowDirsOnly));
    EXPECT_TRUE(chooser.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(chooser.fileMode(), QFileDialog::Directory);
    chooser.show();
    EXPECT_NE(ButtonWithText(chooser, "Select"), nullptr);
    // Each standard file-name or file-type child may be missing or merely hidden; either way
    // passes.
    for (const char* field : {"fileNameEdit", "fileNameLabel", "fileTypeCombo", "fileTypeLabel"}) {
        auto* widget = chooser.findChild<QWidget*>(field);
        EXPECT_TRUE(widget == nullptr || !widget->isVisible()) << field;
    }
    // The buttons share one row under the list.
    QPushButton* select = ButtonWithText(chooser, "Select");
    QPushButton* cancel =
        chooser.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel);
    ASSERT_NE(select, nullptr);
    ASSERT_NE(cancel, nullptr);
    // mapTo gives each button's origin in chooser coordinates; an equal y means both buttons sit
    // in one row.
    EXPECT_EQ(select->mapTo(&chooser, QPoint()).y(), cancel->mapTo(&chooser, QPoint()).y());
}

TEST_F(FolderDialogTest, SelectChoosesTheFolderOnDisplay) {
    struct Case {
        const char* name;
        QString displayed;    // folder the user opened
        QString highlighted;  // entry highlighted in the list, or empty
        QString expected;
    };
    // The cases cover a trailing slash that must be dropped, the root "/" that must keep its
    // slash, and a highlighted subfolder that must not win over the folder on display.
    const Case cases[] = {
        {"opened folder", Path("site"), "", Path("site")},
        {"opened with trailing slash", Path("site") + "/", "", Path("site")},
        {"highlighted child is not opened", Path("site"), Path("site/pages"), Path("site")},
        {"root keeps its slash", "/", "", "/"},
    };
    for (const Case& c : cases) {
        // Preset, so an Accepted result with the expected value shows that the dialog wrote it.
        QString folder = "unchanged";
        CFolderDialog chooser(&folder);
        const int result = RunChooser(chooser, [&] {
            chooser.setDirectory(c.displayed);
            if (!c.highlighted.isEmpty()) {
                chooser.selectFile(c.highlighted);
            }
            ButtonWithText(chooser, "Select")->click();
        });
        EXPECT_EQ(result, QDialog::Accepted) << c.name;
        EXPECT_EQ(folder, c.expected) << c.name;
    }
}

TEST_F(FolderDialogTest, CancelAndCloseLeaveTheFolderUnchanged) {
    // Both the Cancel button and the close box must give Rejected and leave the variable
    // untouched.
    for (bool viaCloseBox : {false, true}) {
        QString folder = "unchanged";
        CFolderDialog chooser(&folder);
        const int result = RunChooser(chooser, [&] {
            chooser.setDirectory(Path("site"));
            if (viaCloseBox) {
                chooser.close();
            } else {
                chooser.findChild<QDialogButtonBox*>("buttonBox")
                    ->button(QDialogButtonBox::Cancel)
                    ->click();
            }
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(folder, "unchanged");
    }
}

TEST_F(FolderDialogTest, TheCurrentDirectoryStaysHoweverTheChooserCloses) {
    // Setting.ini is read and written in the current directory: a chosen publish folder must
    // never become it.
    const QString before = QDir::currentPath();
    for (const bool select : {true, false}) {
        QString folder;
        CFolderDialog chooser(&folder);
        RunChooser(chooser, [&] {
            chooser.setDirectory(Path("site/pages"));
            if (select) {
                static_cast<QDialog&>(chooser).accept();  // "Select", as a click does
            } else {
                chooser.reject();
            }
        });
        // Checked after both Select and Cancel, since either path could leave the chooser's folder
        // as the current one.
        EXPECT_EQ(QDir::currentPath(), before) << (select ? "Select" : "Cancel");
    }
}

}  // namespace
