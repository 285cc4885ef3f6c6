// The main window's own frame and the window-level commands: its menu row with the About item
// and the "Schedule" menu (with "Job options…"), the status row, the two Browse buttons and the
// keys that must not close it.
#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "resources/resource_ids.h"
#include "resources/string_table.h"
#include "ui/about_dialog.h"
#include "ui/folder_dialog.h"
#include "ui/job_options_dialog.h"
#include "ui/main_dialog.h"
#include "ui/status_row.h"

void CMainDialog::SetUpFrame() {
    // A top-level window of its own (with a taskbar button) and a fixed size: no maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
}

QMenuBar* CMainDialog::MenuRow() {
    if (menuBar_ == nullptr) {
        menuBar_ = new QMenuBar;
        menuBar_->setObjectName(QStringLiteral("windowMenu"));
        menuBar_->setNativeMenuBar(false);  // stays in the window, also under a global menu bar
    }
    return menuBar_;
}

void CMainDialog::AppendAboutItem() {
    const std::string text = LoadResourceString(IDS_ABOUTBOX);
    if (text.empty() || aboutItem_ != nullptr) {
        return;
    }
    // Linux window managers own the title bar's menu, so the item goes into a menu row of the
    // window itself; "&A" makes Alt+A choose it from the keyboard.
    aboutItem_ = MenuRow()->addAction(QCoreApplication::translate("StringTable", text.c_str()));
    connect(aboutItem_, &QAction::triggered, this,
            [this] { RunHandler([this] { OnSysCommand(IDM_ABOUTBOX); }); });
    SetMenuBar(menuBar_);
}

void CMainDialog::AppendScheduleMenu() {
    if (scheduleMenu_ != nullptr) {
        return;
    }
    // Beside the About item, which keeps its place; Alt+S opens it.
    scheduleMenu_ = MenuRow()->addMenu(tr("&Schedule"));
    scheduleMenu_->setObjectName(QStringLiteral("scheduleMenu"));
    previewItem_ = scheduleMenu_->addAction(tr("&Preview…"));
    // The shortcut works from every field of the window, not only while the menu is open.
    previewItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    previewItem_->setShortcutContext(Qt::WindowShortcut);
    addAction(previewItem_);
    scheduleMenu_->addSeparator();
    stopScheduleItem_ = scheduleMenu_->addAction(tr("&Stop schedule"));
    stopScheduleItem_->setEnabled(false);
    openRunLogItem_ = scheduleMenu_->addAction(tr("Open run &log"));
    rollBackItem_ = scheduleMenu_->addAction(tr("&Roll back…"));
    scheduleMenu_->addSeparator();
    rulesItem_ = scheduleMenu_->addAction(tr("R&ules…"));
    rulesItem_->setObjectName(QStringLiteral("rulesItem"));
    connect(rulesItem_, &QAction::triggered, this, [this] { RunHandler([this] { OnRules(); }); });
    if (replacePatternEdit != nullptr) {
        connect(replacePatternEdit, &QLineEdit::textChanged, this,
                [this] { ShowPatternFindings(); });
    }
    ownSettingsItem_ = scheduleMenu_->addAction(tr("O&wn settings"));
    ownSettingsItem_->setToolTip(tr("Shows the window's own settings again"));
    ownSettingsItem_->setEnabled(false);
    connect(ownSettingsItem_, &QAction::triggered, this,
            [this] { RunHandler([this] { ShowOwnSettings(); }); });
    scheduleMenu_->addSeparator();
    jobOptionsItem_ = scheduleMenu_->addAction(tr("Job &options…"));
    connect(jobOptionsItem_, &QAction::triggered, this,
            [this] { RunHandler([this] { OnJobOptions(); }); });
    jobsItem_ = scheduleMenu_->addAction(tr("&Jobs…"));
    connect(jobsItem_, &QAction::triggered, this, [this] { RunHandler([this] { OnJobs(); }); });
    connect(previewItem_, &QAction::triggered, this,
            [this] { RunHandler([this] { OnPreview(); }); });
    connect(stopScheduleItem_, &QAction::triggered, this,
            [this] { RunHandler([this] { OnStopSchedule(); }); });
    connect(openRunLogItem_, &QAction::triggered, this,
            [this] { RunHandler([this] { OnOpenRunLog(); }); });
    connect(rollBackItem_, &QAction::triggered, this,
            [this] { RunHandler([this] { OnRollBack(); }); });
    SetMenuBar(menuBar_);
}

void CMainDialog::OnJobOptions() {
    CJobOptionsDialog dialog(publishOptions_, shownJob_, this);
    if (dialog.exec() == QDialog::Accepted) {
        publishOptions_ = dialog.Options();
    }
}

void CMainDialog::OnSysCommand(unsigned id) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDialog about(this);
        about.DoModal();
    }
}

void CMainDialog::OnBrowseSource() {
    QFileDialog dialog(this, QStringLiteral("Open"), QDir::currentPath(),
                       QStringLiteral("All Files(*)"));
    // Qt's own dialog on every desktop; the one filter "*" lists every file, names without a
    // dot included.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The file-name field starts with one space, selected, so that typing a name replaces it.
    dialog.selectFile(QStringLiteral(" "));
    if (auto* nameField = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        nameField->selectAll();
    }
    // A folder may be the source too (every page below it is published): the folder shown is
    // taken whole by a button of its own, beside Open.
    QString chosenFolder;
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        QPushButton* useFolder =
            buttons->addButton(tr("Use this &folder"), QDialogButtonBox::ActionRole);
        useFolder->setObjectName(QStringLiteral("useFolderButton"));
        useFolder->setToolTip(
            tr("Publish every page in the folder shown, and in the folders "
               "below it"));
        connect(useFolder, &QPushButton::clicked, &dialog, [&dialog, &chosenFolder] {
            chosenFolder = dialog.directory().absolutePath();
            // Done as a plain dialog: the file dialog's own accept would open the folder instead.
            static_cast<QDialog&>(dialog).done(QDialog::Accepted);
        });
    }
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The current directory stays: Setting.ini is read and written where the program started.
    if (!chosenFolder.isEmpty()) {
        sourceFileEdit->setText(chosenFolder);
    } else if (!dialog.selectedFiles().isEmpty()) {
        sourceFileEdit->setText(dialog.selectedFiles().constFirst());
    }
}

void CMainDialog::OnBrowseTarget() {
    QString folder;
    CFolderDialog chooser(&folder, this);
    if (chooser.DoModal() == QDialog::Accepted) {
        targetPathEdit->setText(folder);
    }
}

void CMainDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A stray Enter must not end the program: that would stop the schedule and discard
            // what was typed. On a focused button it presses the button.
            if (auto* button = qobject_cast<QPushButton*>(focusWidget());
                button != nullptr && button->isEnabled()) {
                button->animateClick();
            }
            event->accept();
            return;
        case Qt::Key_Escape:
            // Esc is no way out either; the close box ends the program.
            event->accept();
            return;
        default:
            CDialog::keyPressEvent(event);
    }
}
