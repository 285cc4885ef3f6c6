// The main window as a user meets it: its frame, its menu with the About item, the keys that
// must not close it, the two Browse buttons, and a layout that keeps every text readable.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "resources/dialog_template.h"
#include "resources/resource_ids.h"
#include "resources/string_table.h"
#include "support/button_lookup.h"
#include "support/event_loop.h"
#include "support/message_box_recorder.h"
#include "support/qt_print.h"
#include "support/run_program.h"
#include "support/temporary_directory.h"
#include "ui/about_dialog.h"
#include "ui/folder_dialog.h"
#include "ui/main_dialog.h"

namespace {

// Screenshots go to a screenshots folder under the build directory, made on first use; mkpath also
// succeeds when the folder already exists.
QString ScreenshotPath(const QString& name) {
    const QString folder = QString(TIDEWELL_BINARY_DIR) + "/screenshots";
    QDir().mkpath(folder);
    return folder + "/" + name;
}

// Resolves symlinks and dot parts, so temporary paths compare equal to what QDir::currentPath and
// the file chooser report; a path that does not exist yields an empty string.
QString Canonical(const std::string& path) {
    return QDir(QString::fromStdString(path)).canonicalPath();
}

/// Lets `user` act once the next modal loop runs (the one the caller is about to start). When
/// the user leaves that modal window open (a failed assertion), it is closed, so a failing test
/// never hangs.
void WhenModal(const std::function<void()>& user) {
    // A zero-delay timer fires only once an event loop runs, which here is the modal loop the
    // caller starts right after, so activeModalWidget is the window the caller means.
    QTimer::singleShot(0, [user] {
        // The QPointer becomes null if user() deletes the window, so the visibility check never
        // touches a destroyed widget.
        QPointer<QWidget> opened = QApplication::activeModalWidget();
        user();
        if (opened != nullptr && opened->isVisible()) {
            ADD_FAILURE() << "the modal window was left open";
            opened->close();
        }
    });
}

/// A main window opened in a temporary current directory, so its start-up check writes there.
class MainWindowTest : public testing::Test {
protected:
    // Members are built in declaration order, so the current directory has changed before the
    // dialog exists and before InitDialog writes its settings file.
    void SetUp() override { dialog.InitDialog(); }

    // Keyboard and menu tests need an active window; the assertion stops the test if the platform
    // never activates it.
    void ShowActive() {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    TemporaryDirectory directory;
    CurrentDirectoryScope inDirectory{directory.path()};
    MessageBoxRecorder boxes;
    CMainDialog dialog;
};

TEST_F(MainWindowTest, HasAFixedFrameWithoutMaximiseBoxAndTheApplicationIcon) {
    EXPECT_EQ(dialog.windowTitle(), "Tidewell");
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);  // own taskbar button
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(dialog.windowIcon().isNull());
    // The icon must give a pixmap at both 16 and 32 pixels, not merely exist.
    EXPECT_FALSE(dialog.windowIcon().pixmap(16, 16).isNull());
    EXPECT_FALSE(dialog.windowIcon().pixmap(32, 32).isNull());
}

TEST_F(MainWindowTest, FitsTheScreenItOpensOnWithButtonsAndStatusLineWithinReach) {
    // availableGeometry leaves out panels and taskbars, so this is the room a window can really
    // use.
    const QRect room = dialog.screen()->availableGeometry();
    EXPECT_LE(dialog.width(), room.width());
    EXPECT_LE(dialog.height(), room.height());
    // frameGeometry includes the title bar, unlike geometry, so its top must lie on the screen.
    EXPECT_GE(dialog.frameGeometry().top(), room.top()) << "the title bar is on the screen";
    auto* row = dialog.findChild<QWidget*>("statusRow");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(dialog.rect().contains(row->geometry()));
    auto* scroll = dialog.findChild<QScrollArea*>("clientScroll");
    dialog.show();  // the scroll bars take their ranges once shown
    ProcessEventsFor(std::chrono::milliseconds(50));
    // The buttons are in view as the window opens, never scrolled away with the fields.
    for (const int id :
         {IDC_GO_UPDATE, IDC_UPDATE_IMMEDIATELY, IDC_SAVE_SETTING, IDC_READ_SETTING}) {
        QWidget* button = dialog.GetDlgItem(id);
        const QRect shown(button->mapTo(&dialog, QPoint(0, 0)), button->size());
        EXPECT_TRUE(dialog.rect().contains(shown)) << id;
        EXPECT_FALSE(shown.intersects(row->geometry())) << id;
        // The scroll area is optional; when the window has one, the buttons must stay outside it
        // so scrolling never hides them.
        if (scroll != nullptr) {
            EXPECT_FALSE(scroll->isAncestorOf(button)) << id;
            EXPECT_FALSE(shown.intersects(scroll->geometry())) << id;
        }
    }
    // Tab visits the controls in the resource's order, whatever the layout.
    std::vector<int> expected;
    for (const DialogControlTemplate& control : MainDialogTemplate().controls) {
        if (control.style & StyleTabStop) {
            expected.push_back(control.id);
        }
    }
    std::vector<int> visited;
    // Walks the focus chain from the first tab stop for at most twice the expected count, so a
    // chain that never returns to its start still ends.
    for (QWidget* widget = dialog.GetDlgItem(expected.front());
         visited.size() < expected.size() * 2; widget = widget->nextInFocusChain()) {
        bool numbered = false;
        const int id = widget->objectName().toInt(&numbered);
        // A widget counts only if its object name is a number, it takes tab focus, and it is the
        // control registered under that id; every other widget in the chain is skipped.
        if (numbered && (widget->focusPolicy() & Qt::TabFocus) && dialog.GetDlgItem(id) == widget) {
            // Meeting the first control again means the chain has wrapped, so the walk stops with
            // one full round recorded.
            if (!visited.empty() && id == expected.front()) {
                break;
            }
            visited.push_back(id);
        }
    }
    EXPECT_EQ(visited, expected);
}

// Each scale runs the screen test in a child copy of this program, because the platform plugin and
// scale factor are read when QApplication starts.
TEST(MainWindowScaleTest, FitsA1280By900ScreenAtScaleOneOneAndAHalfAndTwo) {
    TemporaryDirectory directory;
    for (const char* scale : {"1", "1.5", "2"}) {
        const std::string config = directory / (std::string("screen-") + scale + ".json");
        // The offscreen platform reads this file as one 1280x900 screen at 96 dpi, and
        // QT_SCALE_FACTOR then shrinks its logical size: at scale 2 that is 640x450.
        WriteFile(config,
                  std::string("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, ") +
                      "\"width\": 1280, \"height\": 900, \"logicalDpi\": 96, " +
                      "\"logicalBaseDpi\": 96, \"dpr\": 1}]}");
        ProgramOptions options;
        std::vector<std::string> environment;
        // The child inherits this environment minus any platform or scale setting, so the two
        // values pushed below are the only ones it sees.
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::string(*entry).rfind("QT_QPA_PLATFORM=", 0) != 0 &&
                std::string(*entry).rfind("QT_SCALE_FACTOR=", 0) != 0) {
                environment.emplace_back(*entry);
            }
        }
        environment.push_back("QT_QPA_PLATFORM=offscreen:configfile=" + config);
        environment.push_back(std::string("QT_SCALE_FACTOR=") + scale);
        options.environment = environment;
        // Only the one screen test runs. The output must say "[  PASSED  ] 1 test", which also
        // catches a filter that matched nothing.
        const ProgramRun run =
            RunProgramCapturing({QCoreApplication::applicationFilePath().toStdString(),
                                 "--gtest_filter=MainWindowTest."
                                 "FitsTheScreenItOpensOnWithButtonsAndStatusLineWithinReach"},
                                options);
        EXPECT_EQ(run.status, 0) << "scale " << scale << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
    }
}

TEST_F(MainWindowTest, MenuRowCarriesTheAboutItemAboveTheControls) {
    QAction* about = dialog.AboutItem();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text().toStdString(), LoadResourceString(IDS_ABOUTBOX));
    auto* menuBar = dialog.findChild<QMenuBar*>();
    ASSERT_NE(menuBar, nullptr);
    EXPECT_TRUE(menuBar->actions().contains(about));
    // The menu row is the top of the window, and the client area begins on the pixel right below
    // it.
    EXPECT_EQ(menuBar->geometry().top(), 0);
    EXPECT_EQ(dialog.ClientArea()->geometry().top(), menuBar->geometry().bottom() + 1);
}

TEST_F(MainWindowTest, AboutItemOpensTheAboutBoxByMouseAndByAltA) {
    enum class Way { Click, AltA };
    for (Way way : {Way::Click, Way::AltA}) {
        SCOPED_TRACE(way == Way::Click ? "click" : "Alt+A");
        ShowActive();  // the desktop gives the focus back once the About box has closed
        bool opened = false;
        WhenModal([&] {
            auto* about = qobject_cast<CAboutDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(about, nullptr);
            // The box must be showing, with its own title, while its modal loop runs.
            opened = about->isVisible() && about->windowTitle() == "About Tidewell";
            if (way == Way::Click) {
                // The screenshot is taken once, on the mouse pass.
                EXPECT_TRUE(about->grab().save(ScreenshotPath("about_box.png")));
            }
            // Clicking the box's push button closes it, which ends the modal loop that the click
            // or key started.
            about->findChild<QPushButton*>()->click();
        });
        if (way == Way::Click) {
            auto* menuBar = dialog.findChild<QMenuBar*>();
            // actionGeometry gives the About item's rectangle in the menu bar, so the click lands
            // on its centre.
            const QRect item = menuBar->actionGeometry(dialog.AboutItem());
            QTest::mouseClick(menuBar, Qt::LeftButton, Qt::NoModifier, item.center());
        } else {
            QTest::keyClick(&dialog, Qt::Key_A, Qt::AltModifier);
        }
        EXPECT_TRUE(opened);
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_F(MainWindowTest, EnterAndEscInAnyFieldLeaveTheWindowOpenAndTheCloseBoxEndsIt) {
    dialog.GetDlgItemAs<QCheckBox>(IDC_REPLACE_CHECK)->click();  // enables 1007 and 1008
    bool stayedOpen = true;
    WhenModal([&] {
        // Every text field, each combo box, the check box and the first button of each radio group
        // gets all three keys, and the window must still be visible after each key.
        for (int id : {IDC_SOURCE_FILE, IDC_TARGET_PATH, IDC_REPLACE_PATTERN, IDC_REPLACE_TO,
                       IDC_FTP_USER, IDC_FTP_PASSWORD, IDC_FTP_PATH, IDC_FTP_SERVER, IDC_HOUR,
                       IDC_MINUTE, IDC_SECOND, IDC_REPLACE_CHECK, IDC_DAILY, IDC_REPLACE_ONCE}) {
            QWidget* field = dialog.GetDlgItem(id);
            field->setFocus();
            // Keys go to the focus proxy when there is one, since that widget receives the key
            // events while the field has focus.
            QWidget* target = field->focusProxy() != nullptr ? field->focusProxy() : field;
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                QTest::keyClick(target, key);
                if (!dialog.isVisible()) {
                    ADD_FAILURE() << "key " << key << " in control " << id << " closed it";
                    stayedOpen = false;
                    return;
                }
            }
        }
        dialog.close();  // the close box
    });
    // The text entered before DoModal must survive the whole modal run, keys included.
    dialog.SetDlgItemText(IDC_SOURCE_FILE, "typed text");
    // DoModal blocks until the window closes; the WhenModal callback presses all the keys inside
    // it.
    dialog.DoModal();
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetDlgItemText(IDC_SOURCE_FILE), "typed text");
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(MainWindowTest, TabVisitsTheTabStopsInTheResourcesOrder) {
    dialog.GetDlgItemAs<QCheckBox>(IDC_REPLACE_CHECK)->click();  // 1007 and 1008 take part
    ShowActive();
    std::vector<int> expected;
    for (const DialogControlTemplate& control : MainDialogTemplate().controls) {
        if (control.style & StyleTabStop) {
            expected.push_back(control.id);
        }
    }
    dialog.GetDlgItem(expected.front())->setFocus();
    std::vector<int> visited;
    for (std::size_t step = 0; step < expected.size(); ++step) {
        int id = 0;
        // Climbs from the focused widget through its parents until one has a numeric object name,
        // since focus may rest on a child of the control.
        for (QWidget* focus = QApplication::focusWidget(); focus != nullptr && id == 0;
             focus = focus->parentWidget()) {
            bool isId = false;
            id = focus->objectName().toInt(&isId);
            // A parent without a number gives 0, which continues the climb; a focus with no
            // numbered ancestor records 0, and the comparison then fails.
            id = isId ? id : 0;
        }
        visited.push_back(id);
        // Each Tab moves the focus once, and the step count equals the expected list's size, so
        // exactly one round is checked.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(MainWindowTest, EnterOnAFocusedButtonPressesIt) {
    ShowActive();
    QPushButton* goUpdate = dialog.goUpdateButton;
    goUpdate->setFocus();
    // Return on a focused push button must click it; with an empty form the click shows the
    // empty-source message, which proves it ran.
    QTest::keyClick(goUpdate, Qt::Key_Return);
    // The message may come from a later event, so the test waits for it instead of checking at
    // once.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !boxes.texts().empty(); }));
    EXPECT_EQ(boxes.texts().front(), "Source File is Empty!");
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(MainWindowTest, SourceBrowseListsEveryFileAndPutsTheChosenPathIntoTheField) {
    WriteFile(directory / "README", "no dot in the name");
    WriteFile(directory / "index.htm", "<html></html>");
    TemporaryDirectory elsewhere;
    CurrentDirectoryScope startElsewhere(elsewhere.path());
    QStringList listed;
    WhenModal([&] {
        auto* chooser = dialog.findChild<QFileDialog*>();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->nameFilters(), QStringList{"All Files(*)"});
        auto* nameField = chooser->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(nameField, nullptr);
        EXPECT_EQ(nameField->text(), " ");
        EXPECT_EQ(nameField->selectedText(), " ");  // typing replaces it

        chooser->setDirectory(QString::fromStdString(directory.path()));
        auto* model = chooser->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const QModelIndex folder = model->index(QString::fromStdString(directory.path()));
        // The file model fills in asynchronously, so the listing waits until at least the two
        // written files show up.
        ProcessEventsUntil([&] { return model->rowCount(folder) >= 2; });
        for (int row = 0; row < model->rowCount(folder); ++row) {
            listed << model->index(row, 0, folder).data().toString();
        }
        // The user types the name over the selected space and presses Enter.
        nameField->setFocus();
        QTest::keyClicks(nameField, "README");
        QTest::keyClick(nameField, Qt::Key_Return);
    });
    dialog.GetDlgItemAs<QPushButton>(IDC_BROWSE_SOURCE)->click();
    EXPECT_TRUE(listed.contains("README")) << listed.join(", ").toStdString();
    EXPECT_TRUE(listed.contains("index.htm")) << listed.join(", ").toStdString();
    EXPECT_EQ(dialog.GetDlgItemText(IDC_SOURCE_FILE), directory / "README");
    // The current directory stays: Setting.ini is never read or written in a chosen folder.
    EXPECT_EQ(QDir::currentPath(), Canonical(elsewhere.path()));
}

TEST_F(MainWindowTest, SourceBrowseTakesTheFolderShownWholeByItsOwnButton) {
    // mkpath makes both site and site/news, so the folder holds a subfolder as well as a file.
    ASSERT_TRUE(QDir(QString::fromStdString(directory.path())).mkpath("site/news"));
    WriteFile(directory / "site/index.html", "<p>home</p>");
    TemporaryDirectory elsewhere;
    CurrentDirectoryScope startElsewhere(elsewhere.path());
    WhenModal([&] {
        auto* chooser = dialog.findChild<QFileDialog*>();
        ASSERT_NE(chooser, nullptr);
        chooser->setDirectory(QString::fromStdString(directory / "site"));
        // The folder shown, not a file in it, is taken through this extra button, and the field
        // then gets that folder's canonical path.
        auto* useFolder = chooser->findChild<QPushButton*>("useFolderButton");
        ASSERT_NE(useFolder, nullptr);
        EXPECT_TRUE(useFolder->isVisible());
        useFolder->click();
    });
    dialog.GetDlgItemAs<QPushButton>(IDC_BROWSE_SOURCE)->click();
    // The paths are compared canonically, since the chooser may report a resolved path for the
    // temporary folder.
    EXPECT_EQ(dialog.GetDlgItemText(IDC_SOURCE_FILE), Canonical(directory / "site").toStdString());
    EXPECT_EQ(QDir::currentPath(), Canonical(elsewhere.path()));
}

TEST_F(MainWindowTest, TargetBrowsePutsTheDisplayedFolderIntoTheField) {
    ASSERT_TRUE(QDir(QString::fromStdString(directory.path())).mkpath("site"));
    WhenModal([&] {
        // The target browse opens a CFolderDialog, found by its type among the main window's
        // children.
        auto* chooser = dialog.findChild<CFolderDialog*>();
        ASSERT_NE(chooser, nullptr);
        chooser->setDirectory(QString::fromStdString(directory / "site"));
        QPushButton* select = ButtonWithText(*chooser, "Select");
        ASSERT_NE(select, nullptr);
        select->click();
    });
    dialog.GetDlgItemAs<QPushButton>(IDC_BROWSE_TARGET)->click();
    EXPECT_EQ(dialog.GetDlgItemText(IDC_TARGET_PATH), directory / "site");
    // "Save Setting" still writes where the program started, never into the chosen folder.
    dialog.GetDlgItemAs<QPushButton>(IDC_SAVE_SETTING)->click();
    // Save Setting uses the current directory, which the folder chooser leaves unchanged.
    EXPECT_FALSE(std::filesystem::exists(directory / "site/Setting.ini"));
    EXPECT_NE(ReadFile(directory / "Setting.ini").find("Target=" + (directory / "site")),
              std::string::npos);
}

TEST_F(MainWindowTest, CancelledBrowseDialogsLeaveTheFieldsUnchanged) {
    dialog.SetDlgItemText(IDC_SOURCE_FILE, "/kept/source.htm");
    dialog.SetDlgItemText(IDC_TARGET_PATH, "/kept/target");
    for (int browse : {IDC_BROWSE_SOURCE, IDC_BROWSE_TARGET}) {
        WhenModal([&] {
            // Both browse buttons open a QFileDialog or a subclass of it, so one lookup serves
            // both; reject takes the Cancel path.
            auto* chooser = dialog.findChild<QFileDialog*>();
            ASSERT_NE(chooser, nullptr);
            chooser->reject();
        });
        dialog.GetDlgItemAs<QPushButton>(browse)->click();
    }
    EXPECT_EQ(dialog.GetDlgItemText(IDC_SOURCE_FILE), "/kept/source.htm");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_TARGET_PATH), "/kept/target");
}

/// The widget of the client area that stands where the template puts `control`.
QWidget* WidgetAt(const CMainDialog& dialog, const DialogControlTemplate& control) {
    // Matches by top-left corner only, converted from dialog units to pixels; the first direct
    // child of the client area at that point wins.
    const DialogBaseUnits& units = dialog.BaseUnits();
    const QPoint place(units.ToPixelsX(control.x), units.ToPixelsY(control.y));
    for (auto* widget : dialog.ClientArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (widget->pos() == place) {
            return widget;
        }
    }
    return nullptr;
}

/// Width that `widget` needs to show its text whole, or 0 for a widget without a caption.
int WidthNeeded(QWidget* widget) {
    const QFontMetrics metrics(widget->font());
    QStyle* style = widget->style();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // An empty label needs no width; otherwise the label needs its text's advance in its own
        // font.
        return label->text().isEmpty() ? 0 : metrics.horizontalAdvance(label->text());
    }
    // The condition tests only the kind; box is used only for check boxes and radio buttons, which
    // both derive from QAbstractButton.
    if (auto* box = qobject_cast<QAbstractButton*>(widget);
        qobject_cast<QCheckBox*>(widget) != nullptr || qobject_cast<QRadioButton*>(widget)) {
        // The style's indicator and spacing, then the text in the room the style leaves for it.
        QStyleOptionButton option;
        option.initFrom(widget);
        option.text = box->text();
        const QRect textRoom =
            style->subElementRect(qobject_cast<QCheckBox*>(widget) ? QStyle::SE_CheckBoxContents
                                                                   : QStyle::SE_RadioButtonContents,
                                  &option, widget);
        // The widget's width minus the text room is what the style takes for the indicator and
        // gap, and the text's advance is added to that. For example, 120 wide with 100 of text
        // room leaves 20, and 70 of text makes 90 needed.
        return widget->width() - textRoom.width() + metrics.horizontalAdvance(box->text());
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // A push button needs its text plus the style's button margin on both sides.
        return metrics.horizontalAdvance(button->text()) +
               2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget);
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        return metrics.horizontalAdvance(group->title()) + 12;
    }
    // Any other widget, such as a line edit or combo box, reports 0, so the width check always
    // passes for it.
    return 0;
}

TEST_F(MainWindowTest, EveryControlSitsWhereTheResourcePutsItWithItsTextWhole) {
    dialog.show();
    // The rectangle starts at 0,0 because the geometry of a direct child is relative to the client
    // area.
    const QRect client(QPoint(0, 0), dialog.ClientArea()->size());
    std::vector<QWidget*> placed;
    for (const DialogControlTemplate& control : MainDialogTemplate().controls) {
        SCOPED_TRACE(control.text.empty() ? std::to_string(control.id) : control.text);
        QWidget* widget = WidgetAt(dialog, control);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->isVisible());
        EXPECT_TRUE(client.contains(widget->geometry()));
        EXPECT_LE(WidthNeeded(widget), widget->width());
        // Heights are checked against the style's minimum, and widths against the text.
        EXPECT_LE(widget->minimumSizeHint().height(), widget->height());
        if (control.kind != DialogControlKind::GroupBox) {
            placed.push_back(widget);
        }
    }
    // No two controls overlap (group boxes surround others by design).
    for (std::size_t i = 0; i < placed.size(); ++i) {
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            EXPECT_FALSE(placed[i]->geometry().intersects(placed[j]->geometry()))
                << placed[i]->objectName().toStdString() << " / "
                << placed[j]->objectName().toStdString();
        }
    }
    EXPECT_TRUE(dialog.grab().save(ScreenshotPath("main_window.png")));
}

}  // namespace
