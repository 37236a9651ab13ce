// The common dialogs that name an archive, and the shell's folder browser.
#include "manager/App.h"

#include <commdlg.h>
#include <shlobj.h>

#include "manager/ManagerText.h"

// Mode 0 opens an existing archive, mode 1 names a new one. The text in
// `path` (260 characters) is the initial file name and receives the choice.
// Returns 1 when a name was chosen; a failure other than a cancel is shown
// with its code.
int ChooseArchiveFile(HWND owner, char* path, int mode) {
    char folder[256];
    if (!GetCurrentDirectoryA(sizeof folder, folder)) folder[0] = 0;
    OPENFILENAMEA dialog;
    ZeroMemory(&dialog, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = 260;
    dialog.lpstrInitialDir = folder;
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    dialog.lpstrDefExt = "qsp";
    BOOL chosen;
    if (mode == 0) {
        dialog.lpstrFilter = "QSP files (*.qsp)\0*.qsp\0All Files (*.*)\0*.*\0";
        dialog.lpstrTitle = "Open File:";
        chosen = GetOpenFileNameA(&dialog);
    } else {
        dialog.lpstrFilter = "QSP files (*.qsp)\0*.qsp\0";
        dialog.lpstrTitle = "New Archive:";
        chosen = GetSaveFileNameA(&dialog);
    }
    if (chosen) return 1;
    DWORD error = CommDlgExtendedError();
    if (error != 0) {
        char text[64];
        wsprintfA(text, "GetopenFileName returned Error #%ld", (long)error);
        MessageBoxA(owner, text, "WARNING", MB_OK | MB_ICONSTOP);
    }
    return 0;
}

// The shell's folder browser rooted at the desktop. `path` (260 characters)
// is overwritten with the choice, or emptied when the user cancels. Returns
// 1 when it holds a folder afterwards.
int BrowseForFolder(HWND owner, char* path) {
    BROWSEINFOA browse;
    ZeroMemory(&browse, sizeof browse);
    browse.hwndOwner = owner;
    browse.pidlRoot = 0;
    browse.lpszTitle = "Select a folder and click OK";
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    char chosen[MAX_PATH];
    chosen[0] = 0;
    LPITEMIDLIST item = SHBrowseForFolderA(&browse);
    if (item != 0) {
        if (!SHGetPathFromIDListA(item, chosen)) chosen[0] = 0;
        CoTaskMemFree(item);
    }
    CopyText(path, 260, chosen);
    return path[0] != 0;
}
