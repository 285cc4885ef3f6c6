/*
 * Checks CMainDialog right after InitDialog, without showing it. The controls must match the
 * dialog template in place, width and caption, and the fields must start at their defaults. The
 * two radio groups must act independently, and the replace check must enable its fields. Start-up
 * must write Setting.ini only when none exists. Each test gets a fresh temporary current
 * directory, so the settings file starts out absent.
 */
#include "ui/main_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "resources/dialog_template.h"
#include "resources/resource_ids.h"
#include "support/message_box_recorder.h"
#include "support/temporary_directory.h"

namespace {

/// A main window opened in a temporary current directory, so its start-up check writes there.
class MainDialogTest : public testing::Test {
protected:
    TemporaryDirectory directory;
    CurrentDirectoryScope inDirectory{directory.path()};
    MessageBoxRecorder boxes;
    CMainDialog dialog;

    // Members are built in declaration order, so the current directory has already changed when
    // the dialog is made and when InitDialog runs its start-up check.
    void SetUp() override { dialog.InitDialog(); }
};

TEST_F(MainDialogTest, EveryControlOfTheResourceExistsWithItsCaptionAndPlace) {
    const DialogTemplate& resource = MainDialogTemplate();
    const DialogBaseUnits& units = dialog.BaseUnits();
    EXPECT_EQ(dialog.GetWindowText(), "Tidewell");
    // The client area has the resource's size; the window adds its menu row above it and its
    // status row below it.
    EXPECT_EQ(dialog.ClientArea()->size(), QSize(units.ToPixelsX(392), units.ToPixelsY(298)));
    EXPECT_EQ(dialog.width(), units.ToPixelsX(392));
    auto* statusRow = dialog.findChild<QWidget*>("statusRow");
    ASSERT_NE(statusRow, nullptr);
    // The status row starts on the pixel just below the client area, because QRect::bottom is the
    // last row inside the rectangle.
    EXPECT_EQ(statusRow->geometry().top(), dialog.ClientArea()->geometry().bottom() + 1);
    EXPECT_EQ(statusRow->width(), dialog.width());
    // In the same way, the window ends on the status row's last pixel, with nothing below it.
    EXPECT_EQ(dialog.height(), statusRow->geometry().bottom() + 1);
    for (const DialogControlTemplate& control : resource.controls) {
        if (control.id == IDC_STATIC) {
            continue;
        }
        // SCOPED_TRACE tags every failure with the control's id, since the loop runs the same
        // checks for each control.
        SCOPED_TRACE(control.id);
        QWidget* widget = dialog.GetDlgItem(control.id);
        ASSERT_NE(widget, nullptr);
        // Position and width are compared in pixels converted from dialog units through the
        // window's base units; height is not checked here.
        EXPECT_EQ(widget->pos(), QPoint(units.ToPixelsX(control.x), units.ToPixelsY(control.y)));
        EXPECT_EQ(widget->width(), units.ToPixelsX(control.width));
        if (control.kind == DialogControlKind::PushButton) {
            EXPECT_EQ(dialog.GetDlgItemText(control.id), control.text);
        }
    }
    EXPECT_EQ(dialog.GetDlgItemAs<QLineEdit>(IDC_FTP_PASSWORD)->echoMode(), QLineEdit::Password);
}

TEST_F(MainDialogTest, OpensWithTheDefaultsOfTheWindow) {
    for (int id : {IDC_SOURCE_FILE, IDC_TARGET_PATH, IDC_REPLACE_PATTERN, IDC_REPLACE_TO,
                   IDC_FTP_USER, IDC_FTP_PASSWORD, IDC_FTP_PATH, IDC_FTP_SERVER}) {
        EXPECT_EQ(dialog.GetDlgItemText(id), "") << id;
    }
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_REPLACE_CHECK), 0);
    EXPECT_FALSE(dialog.IsDlgItemEnabled(IDC_REPLACE_PATTERN));
    EXPECT_FALSE(dialog.IsDlgItemEnabled(IDC_REPLACE_TO));
    EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_REPLACE_ONCE, IDC_REPLACE_ALL), IDC_REPLACE_ONCE);
    EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_DAILY, IDC_HOURS), IDC_DAILY);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_HOUR), "03");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_MINUTE), "00");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_SECOND), "00");
    // Each combo list is checked by its count and its last entry: 24 hours ending at "23", 60
    // minutes, and seconds ending at "59".
    EXPECT_EQ(dialog.hourBox->count(), 24);
    EXPECT_EQ(dialog.hourBox->itemText(23), "23");
    EXPECT_EQ(dialog.minuteBox->count(), 60);
    EXPECT_EQ(dialog.secondBox->itemText(59), "59");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_GO_UPDATE), "Go Update");
    EXPECT_TRUE(dialog.IsDlgItemEnabled(IDC_GO_UPDATE));
    EXPECT_TRUE(dialog.IsDlgItemEnabled(IDC_UPDATE_IMMEDIATELY));
    EXPECT_FALSE(dialog.IsTimerRunning(CMainDialog::kScheduleTimer));
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(MainDialogTest, RadioGroupsAreIndependent) {
    dialog.GetDlgItemAs<QRadioButton>(IDC_HOURS)->click();
    dialog.GetDlgItemAs<QRadioButton>(IDC_REPLACE_ALL)->click();
    EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_DAILY, IDC_HOURS), IDC_HOURS);
    EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_REPLACE_ONCE, IDC_REPLACE_ALL), IDC_REPLACE_ALL);
}

TEST_F(MainDialogTest, ReplaceCheckEnablesAndDisablesItsFieldsKeepingTheirText) {
    auto* check = dialog.GetDlgItemAs<QCheckBox>(IDC_REPLACE_CHECK);
    check->click();
    // replaceFlag follows the check box at once: 1 when checked, 0 when not.
    EXPECT_EQ(dialog.replaceFlag, 1);
    EXPECT_TRUE(dialog.IsDlgItemEnabled(IDC_REPLACE_PATTERN));
    EXPECT_TRUE(dialog.IsDlgItemEnabled(IDC_REPLACE_TO));
    dialog.SetDlgItemText(IDC_REPLACE_PATTERN, "a+");
    check->click();
    EXPECT_EQ(dialog.replaceFlag, 0);
    EXPECT_FALSE(dialog.IsDlgItemEnabled(IDC_REPLACE_PATTERN));
    EXPECT_FALSE(dialog.IsDlgItemEnabled(IDC_REPLACE_TO));
    EXPECT_EQ(dialog.GetDlgItemText(IDC_REPLACE_PATTERN), "a+");
}

TEST_F(MainDialogTest, StartUpCreatesTheSettingsFileFromItsTemplateOnly) {
    // The fixture's dialog already ran InitDialog in an empty folder, so the file holds only the
    // section header.
    EXPECT_EQ(ReadFile(directory / "Setting.ini"), "[Setting]\r\n");
    // An existing file is left as it is.
    WriteFile(directory / "Setting.ini", "[Setting]\r\nSource=x\r\n");
    // A second dialog is needed because the first one ran its start-up check before the file was
    // rewritten.
    CMainDialog second;
    second.InitDialog();
    EXPECT_EQ(ReadFile(directory / "Setting.ini"), "[Setting]\r\nSource=x\r\n");
}

}  // namespace
