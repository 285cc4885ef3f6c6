#pragma once

// Numbers of Tidewell's resources and of the main dialog's controls.

/// Dialog resources.
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_MAIN_DIALOG = 102;

/// String resources.
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDS_SOCKETS_INIT_FAILED = 103;

/// The application icon.
constexpr int IDR_MAINFRAME = 128;

/// The start-up template of Setting.ini, a resource of type "SET".
constexpr int IDR_SETTING_TEMPLATE = 130;

/// The command of the About item in the main window's system menu.
constexpr int IDM_ABOUTBOX = 0x0010;

/// Standard command identifiers of a dialog.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

/// Identifier of controls that handlers never address (labels, group boxes).
constexpr int IDC_STATIC = -1;

/// Controls of the main dialog.
constexpr int IDC_SOURCE_FILE = 1001;
constexpr int IDC_BROWSE_SOURCE = 1002;
constexpr int IDC_TARGET_PATH = 1003;
constexpr int IDC_BROWSE_TARGET = 1004;
constexpr int IDC_REPLACE_CHECK = 1006;
constexpr int IDC_REPLACE_PATTERN = 1007;
constexpr int IDC_REPLACE_TO = 1008;
constexpr int IDC_REPLACE_ONCE = 1009;
constexpr int IDC_REPLACE_ALL = 1010;
constexpr int IDC_FTP_USER = 1011;
constexpr int IDC_FTP_PASSWORD = 1012;
constexpr int IDC_FTP_PATH = 1013;
constexpr int IDC_GO_UPDATE = 1014;
constexpr int IDC_SAVE_SETTING = 1015;
constexpr int IDC_DAILY = 1022;
constexpr int IDC_HOURS = 1023;
constexpr int IDC_HOUR = 1024;
constexpr int IDC_MINUTE = 1026;
constexpr int IDC_SECOND = 1027;
constexpr int IDC_READ_SETTING = 1029;
constexpr int IDC_FTP_SERVER = 1030;
constexpr int IDC_UPDATE_IMMEDIATELY = 1031;
