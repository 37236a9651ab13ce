// Resource and control ids of the installer, grouped by kind. Dialogs, the
// menu, the icon and the bitmaps are named resources ("SETUP", "INSTALL",
// "LICENSE", "MAINDIALOG", "ABOUTBOX", "UNINSTALL").
#pragma once

// Backdrop window
#define IDC_BACKDROP_PICTURE 1002

// Dialog "LICENSE"
#define IDC_LICENSE_TEXT 1006

// Dialog "MAINDIALOG"
#define IDC_LOCATION 1000
#define IDC_WELCOME 1001
#define IDC_INSTALL_TO 1002
#define IDC_CHANGE_HINT 1003
#define IDC_STATUS_LINE 1005
#define IDC_DESKTOP_ICONS 1008
#define IDC_BROWSE 1011
#define IDC_SIDE_PICTURE 1012

// Menu "SETUP" (Start! is IDOK, Cancel is IDCANCEL)
#define IDM_ABOUT 1001

// Dialog "UNINSTALL"
#define IDC_UNINSTALL_TEXT 1009
#define IDC_UNINSTALL_PROGRESS 1010
