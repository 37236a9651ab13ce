// The "ABOUTBOX" dialog: icon, name, the version from the program's own
// version resource, and the copyright line.
#include "manager/App.h"

#include "manager/ManagerText.h"
#include "resources/Quasp_res.h"

// Reads one text of the program's version resource into out; 0 when absent.
static int ReadVersionText(const char* name, char* out, int room) {
    char self[MAX_PATH];
    if (!GetModuleFileNameA(0, self, sizeof self)) return 0;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(self, &handle);
    if (size == 0 || size > 16384) return 0;
    static char block[16384];
    if (!GetFileVersionInfoA(self, 0, size, block)) return 0;
    char query[96];
    wsprintfA(query, "\\StringFileInfo\\040904b0\\%s", name);
    char* value = 0;
    UINT length = 0;
    if (!VerQueryValueA(block, query, (void**)&value, &length) || value == 0) return 0;
    CopyText(out, room, value);
    return out[0] != 0;
}

static void OnInitDialog(HWND dialog) {
    char version[64], text[128];
    if (ReadVersionText("FileVersion", version, sizeof version)) {
        wsprintfA(text, "Version %s", version);
        SetDlgItemTextA(dialog, IDC_ABOUT_VERSION, text);
    }
    if (ReadVersionText("LegalCopyright", text, sizeof text)) {
        SetDlgItemTextA(dialog, IDC_ABOUT_COPYRIGHT, text);
    }
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDOK);
        return TRUE;
    default: return FALSE;
    }
}
