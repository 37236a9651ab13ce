// The licence agreement dialog "LICENSE": shows "license.txt" from the setup
// folder; OK accepts (1), Cancel or the close box refuses (2).
#include <windows.h>

#include "installer/SetupApp.h"
#include "setup_res.h"

namespace {

const DWORD kLicenseBytes = 8192;

// Shows at most the first 8192 bytes of the file; a missing file leaves the
// text empty. The buffer has room for the terminating zero, so a file of
// 8192 bytes or more shows exactly its first 8192 bytes.
void LoadLicenseText(HWND dialog) {
    static char text[kLicenseBytes + 1];
    DWORD got = 0;
    HANDLE file = CreateFileA("license.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    if (!ReadFile(file, text, kLicenseBytes, &got, nullptr)) got = 0;
    CloseHandle(file);
    text[got] = '\0';
    SetDlgItemTextA(dialog, IDC_LICENSE_TEXT, text);
}

void OnInitDialog(HWND dialog) {
    int x = g_app.screenWidth / 4 + g_app.screenWidth / 2 - 142;
    int y = g_app.screenHeight / 2 - 179;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dialog, SW_SHOW);
    LoadLicenseText(dialog);
    // The text opens at its top with nothing selected: the focus starts on
    // OK, not in the text, which the dialog would otherwise select whole.
    SendDlgItemMessageA(dialog, IDC_LICENSE_TEXT, EM_SETSEL, 0, 0);
    SendDlgItemMessageA(dialog, IDC_LICENSE_TEXT, EM_SCROLLCARET, 0, 0);
    SetFocus(GetDlgItem(dialog, IDOK));
}

INT_PTR CALLBACK LicenseProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return FALSE;  // the focus is set
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) EndDialog(dialog, 1);
        else if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 2);
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 2);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

INT_PTR RunLicenseDialog(HWND owner) {
    INT_PTR result = DialogBoxParamA(g_app.instance, "LICENSE", owner, LicenseProc, 0);
    return result == 1 ? 1 : 2;
}
