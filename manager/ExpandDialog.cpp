// The "EXPAND" dialog: where to, which files, with or without paths.
#include "manager/App.h"

#include "common/FileHelpers.h"
#include "manager/ManagerText.h"
#include "resources/Quasp_res.h"

static int IsEverything(const char* pattern) {
    return lstrcmpiA(pattern, "*.*") == 0 || lstrcmpiA(pattern, "*") == 0;
}

static void OnInitDialog(HWND dialog) {
    SetDlgItemTextA(dialog, IDC_EXPAND_ARCHIVE, g_app.archivePath);
    SetDlgItemTextA(dialog, IDC_EXPAND_DEST, g_app.expand.destFolder);
    SetDlgItemTextA(dialog, IDC_EXPAND_PATTERN,
                    g_app.expand.usePattern ? g_app.expand.pattern : "*.*");
    CheckDlgButton(dialog, IDC_EXPAND_WITHPATH,
                   g_app.expand.keepPaths == 1 ? BST_CHECKED : BST_UNCHECKED);
}

// Start: the destination is created at once; an empty pattern or a folder
// that cannot be made keeps the dialog open.
static void OnStart(HWND dialog) {
    GetDlgItemTextA(dialog, IDC_EXPAND_DEST, g_app.expand.destFolder,
                    sizeof g_app.expand.destFolder);
    GetDlgItemTextA(dialog, IDC_EXPAND_PATTERN, g_app.expand.pattern,
                    sizeof g_app.expand.pattern);
    if (!MakeDestinationFolder(g_app.expand.destFolder) || g_app.expand.pattern[0] == 0) {
        MessageBoxA(dialog,
                    "Please be sure to choose a valid location\nand file(s) to extract before "
                    "continuing.",
                    "Quasp", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (IsEverything(g_app.expand.pattern)) {
        g_app.expand.pattern[0] = 0;
        g_app.expand.usePattern = 0;
    } else {
        g_app.expand.usePattern = 1;
    }
    RemoveTrailingBackslash(g_app.expand.destFolder);
    g_app.expand.keepPaths = IsDlgButtonChecked(dialog, IDC_EXPAND_WITHPATH) == BST_CHECKED;
    SetMenuCheck(IDM_EXTRACTWITHPATH, g_app.expand.keepPaths);
    EndDialog(dialog, IDOK);
}

// The browser belongs to the dialog: owned by the main window it would
// bring that window in front of the dialog and enable it when it closes.
static void OnBrowse(HWND dialog) {
    char folder[260];
    if (BrowseForFolder(dialog, folder)) {
        CopyText(g_app.expand.destFolder, sizeof g_app.expand.destFolder, folder);
        SetDlgItemTextA(dialog, IDC_EXPAND_DEST, folder);
    }
}

INT_PTR CALLBACK ExpandDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: OnStart(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDC_EXPAND_BROWSE: OnBrowse(dialog); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
