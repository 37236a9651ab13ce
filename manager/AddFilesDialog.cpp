// The "ADDFILES" dialog: the archive, the folder and the pattern of an add.
#include "manager/App.h"

#include "manager/ManagerText.h"
#include "resources/Quasp_res.h"

static void OnInitDialog(HWND dialog) {
    SetDlgItemTextA(dialog, IDC_ADD_ARCHIVE, g_app.archivePath);
    SetDlgItemTextA(dialog, IDC_ADD_FOLDER, g_app.add.sourceFolder);
    // The pattern field starts from the expand pattern when that one is in use, else "*.*"; on OK
    // its text goes into g_app.add.pattern.
    SetDlgItemTextA(dialog, IDC_ADD_PATTERN,
                    g_app.expand.usePattern ? g_app.expand.pattern : "*.*");
    CheckDlgButton(dialog, IDC_ADD_RECURSIVE, g_app.recursiveSearch ? BST_CHECKED : BST_UNCHECKED);
}

// Returns 0 so a caller can report and fail in one return, which keeps the dialog open.
static int Complain(HWND dialog, const char* text) {
    MessageBoxA(dialog, text, "Quasp - Error", MB_OK | MB_ICONINFORMATION);
    return 0;
}

// Start: each field is taken in turn; the archive name becomes current even
// when a later field is missing.
static int TakeFields(HWND dialog) {
    GetDlgItemTextA(dialog, IDC_ADD_ARCHIVE, g_app.archivePath, sizeof g_app.archivePath);
    if (g_app.archivePath[0] == 0) return Complain(dialog, "Please enter a file name.");
    GetDlgItemTextA(dialog, IDC_ADD_FOLDER, g_app.add.sourceFolder,
                    sizeof g_app.add.sourceFolder);
    if (g_app.add.sourceFolder[0] == 0) return Complain(dialog, "Please enter a source directory.");
    GetDlgItemTextA(dialog, IDC_ADD_PATTERN, g_app.add.pattern, sizeof g_app.add.pattern);
    if (g_app.add.pattern[0] == 0) return Complain(dialog, "Please enter files to compress.");
    g_app.recursiveSearch = IsDlgButtonChecked(dialog, IDC_ADD_RECURSIVE) == BST_CHECKED;
    // The menu's recursive check shows the same g_app.recursiveSearch, so it is updated together
    // with the checkbox.
    SetMenuCheck(IDM_RECURSIVE, g_app.recursiveSearch);
    return 1;
}

static void OnBrowse(HWND dialog) {
    // The return value is not checked: the field is refilled from g_app.add.sourceFolder
    // afterwards, so it shows whatever that buffer holds once the browse ends.
    BrowseForFolder(dialog, g_app.add.sourceFolder);
    SetDlgItemTextA(dialog, IDC_ADD_FOLDER, g_app.add.sourceFolder);
}

INT_PTR CALLBACK AddFilesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // When a field is empty, TakeFields has already shown the message and the dialog stays
            // open for another try.
            if (TakeFields(dialog)) EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDC_ADD_BROWSE: OnBrowse(dialog); return TRUE;
        // Commands not handled here return FALSE, leaving them to the dialog manager's default
        // handling.
        default: return FALSE;
        }
    default: return FALSE;
    }
}
