/*
 * Builds Tidewell's main window and wires its controls. The constructor sets up the frame, binds
 * the control objects through DoDataExchange, connects the button handlers and joins the
 * scheduler. OnInitDialog then adds the menus, status row and tray, and puts the controls at their
 * starting choices. WM_UPLOAD_STATUS and WM_UPDATE_STAGE go to their own handlers before the base
 * dialog sees any message.
 */
#include "ui/main_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include "resources/app_icon.h"
#include "resources/resource_ids.h"
#include "ui/screen_fit.h"
#include "ui/status_row.h"
#include "workflow/upload_status_message.h"

CMainDialog::CMainDialog(QWidget* parent) : CDialog(IDD_MAIN_DIALOG, parent), icon_(LoadAppIcon()) {
    SetUpFrame();
    // Read after SetUpFrame has set the frame, so the base caption is kept before a job's page can
    // change it.
    ownTitle_ = windowTitle();
    UpdateData(false);  // binds the control objects
    ConnectHandlers();
    ConnectScheduler();
}

void CMainDialog::ConnectHandlers() {
    OnClicked(IDC_BROWSE_SOURCE, [this] { OnBrowseSource(); });
    OnClicked(IDC_BROWSE_TARGET, [this] { OnBrowseTarget(); });
    OnClicked(IDC_REPLACE_CHECK, [this] { OnReplaceCheck(); });
    OnClicked(IDC_SAVE_SETTING, [this] { OnSaveSetting(); });
    OnClicked(IDC_READ_SETTING, [this] { OnReadSetting(); });
    OnClicked(IDC_GO_UPDATE, [this] { OnGoUpdate(); });
    OnClicked(IDC_UPDATE_IMMEDIATELY, [this] { OnUpdateImmediately(); });
}

// Each DDX_Control ties a control object to its identifier; DDX_Check moves the check box state
// into or out of replaceFlag, depending on the exchange's direction.
void CMainDialog::DoDataExchange(CDataExchange& dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_UPDATE_IMMEDIATELY, updateImmediatelyButton);
    DDX_Control(dx, IDC_GO_UPDATE, goUpdateButton);
    DDX_Control(dx, IDC_FTP_SERVER, ftpServerEdit);
    DDX_Control(dx, IDC_FTP_PATH, ftpPathEdit);
    DDX_Control(dx, IDC_FTP_PASSWORD, ftpPasswordEdit);
    DDX_Control(dx, IDC_FTP_USER, ftpUserEdit);
    DDX_Control(dx, IDC_SECOND, secondBox);
    DDX_Control(dx, IDC_MINUTE, minuteBox);
    DDX_Control(dx, IDC_HOUR, hourBox);
    DDX_Control(dx, IDC_REPLACE_TO, replaceToEdit);
    DDX_Control(dx, IDC_REPLACE_PATTERN, replacePatternEdit);
    DDX_Control(dx, IDC_TARGET_PATH, targetPathEdit);
    DDX_Control(dx, IDC_SOURCE_FILE, sourceFileEdit);
    DDX_Check(dx, IDC_REPLACE_CHECK, replaceFlag);
}

bool CMainDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    AppendAboutItem();
    AppendScheduleMenu();
    // The status row must exist before FitWindowToScreen, which keeps it outside the scrolling
    // area.
    statusRow_ = new CStatusRow;
    SetStatusRow(statusRow_);
    setWindowIcon(icon_);
    // Each call checks one button of the identifier range and clears the rest: the replacement
    // mode starts on IDC_REPLACE_ONCE and the schedule mode on IDC_DAILY.
    CheckRadioButton(IDC_REPLACE_ONCE, IDC_REPLACE_ALL, IDC_REPLACE_ONCE);
    CheckRadioButton(IDC_DAILY, IDC_HOURS, IDC_DAILY);
    SetComboCurSel(IDC_HOUR, 3);
    SetComboCurSel(IDC_MINUTE, 0);
    SetComboCurSel(IDC_SECOND, 0);
    // At a large scale on a small screen, the fields scroll; buttons and status line stay.
    FitWindowToScreen(*this, ClientArea(), menuBar_, statusRow_,
                      {GetDlgItem(IDC_GO_UPDATE), GetDlgItem(IDC_UPDATE_IMMEDIATELY),
                       GetDlgItem(IDC_SAVE_SETTING), GetDlgItem(IDC_READ_SETTING)});
    // Placed after the layout and before SetUpTray and RefreshStatus.
    EnsureSettingsFileExists();
    SetUpTray();
    RefreshStatus();
    return true;
}

void CMainDialog::OnReplaceCheck() {
    // Reads the check box into replaceFlag first; otherwise the edits would follow the previous
    // state.
    UpdateData(true);
    EnableDlgItem(IDC_REPLACE_PATTERN, replaceFlag != 0);
    EnableDlgItem(IDC_REPLACE_TO, replaceFlag != 0);
}

LRESULT CMainDialog::OnMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
    // Messages other than these two fall through to CDialog::OnMessage.
    if (message == WM_UPLOAD_STATUS) {
        return OnUploadStatus(wParam, lParam);
    }
    if (message == WM_UPDATE_STAGE) {
        return OnUpdateStage(wParam, lParam);
    }
    return CDialog::OnMessage(message, wParam, lParam);
}
