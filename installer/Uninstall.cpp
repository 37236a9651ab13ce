// The uninstall dialog "UNINSTALL", run from the uninstall shortcut with the
// install folder as current folder: removes the shortcuts, the program
// group, the installation record and merged registry values, and the
// installed files, then cleans the folder up.
#include <windows.h>

#include "common/FileHelpers.h"
#include "installer/SetupApp.h"
#include "setup_res.h"

namespace {

void OnInitDialog(HWND dialog) {
    HICON icon = LoadIconA(g_app.instance, "setup");
    SendMessageA(dialog, WM_SETICON, ICON_BIG, (LPARAM)icon);
    char text[2 * kTextRoom];
    FormatText(text, sizeof text, "This will uninstall %s", g_app.appName);
    SetDlgItemTextA(dialog, IDC_UNINSTALL_TEXT, text);
    FormatText(text, sizeof text, "UnInstalling %s", g_app.appName);
    SetWindowTextA(dialog, text);
    SetDlgItemTextA(dialog, IDC_UNINSTALL_PROGRESS, "");
}

void SetProgress(HWND dialog, const char* text) {
    if (dialog != nullptr) SetDlgItemTextA(dialog, IDC_UNINSTALL_PROGRESS, text);
}

void DeleteLink(const char* folder, const char* name) {
    char path[kTextRoom];
    if (FormatText(path, sizeof path, "%s\\%s.lnk", folder, name) >= 0 && DeleteFileA(path))
        LogLine("removed: %s", path);  // a missing link is no error
}

void RemoveShortcuts(HWND dialog) {
    uint32_t count = ListedCount(g_app.shortcutCount, "FILES", "shortcut");
    for (uint32_t i = 1; i <= count && i != 0; i++) {
        char name[kTextRoom];
        ReadIniIndexed("FILES", "shortcut", i, name, kTextRoom);
        SetProgress(dialog, "Removing: Shortcuts");
        if (!IsSafeRelativeName(name)) continue;
        DeleteLink(g_app.programGroup, name);
        DeleteLink(g_app.desktop, name);
    }
    (void)RemoveDirectoryA(g_app.programGroup);  // stays while it holds other files
}

// "setup.ini" stays for the clean-up, which reads it once more.
void RemoveInstalledFiles(HWND dialog) {
    uint32_t count = ListedCount(g_app.fileCount, "FILES", "orgfile");
    for (uint32_t i = 1; i <= count && i != 0; i++) {
        char name[kTextRoom];
        ReadIniIndexed("FILES", "orgfile", i, name, kTextRoom);
        char text[2 * kTextRoom + 16];
        FormatText(text, sizeof text, "Removing: %s\\%s", g_app.location, name);
        SetProgress(dialog, text);
        if (!IsSafeRelativeName(name)) continue;
        if (lstrcmpiA(FileNamePart(name), "setup.ini") == 0) continue;
        char path[kTextRoom];
        if (FormatText(path, sizeof path, "%s\\%s", g_app.location, name) >= 0 && DeleteFileA(path))
            LogLine("removed: %s", path);  // what cannot be deleted stays
    }
}

void OnUninstall(HWND dialog) {
    g_app.busy = 1;
    DWORD n = GetCurrentDirectoryA(kTextRoom, g_app.location);
    if (n == 0 || n >= kTextRoom) g_app.location[0] = '\0';
    FormatText(g_app.iniPath, sizeof g_app.iniPath, "%s\\%s", g_app.location, "setup.ini");
    ReadIniText("APPNAME", "name", g_app.appName, kTextRoom);
    char folder[kTextRoom];
    GetShellFolder("Programs", folder);
    FormatText(g_app.programGroup, sizeof g_app.programGroup, "%s\\%s", folder, g_app.appName);
    GetShellFolder("Desktop", g_app.desktop);
    g_app.fileCount = ReadIniCount("NUMBER_OF_FILES", "files");
    g_app.shortcutCount = ReadIniCount("NUMBER_OF_FILES", "shortcuts");
    g_app.regLineCount = ReadIniCount("NUMBER_OF_FILES", "reg_lines");

    // The name read again must still be one plain name: it names the
    // program group folder and the record key that are removed.
    if (IsSingleName(g_app.appName)) {
        RemoveShortcuts(dialog);
        RemoveUninstallEntry(g_app.appName);
    }
    RemoveFromUserPath(g_app.location);
    char shortForm[kTextRoom];
    n = GetShortPathNameA(g_app.location, shortForm, sizeof shortForm);
    if (n > 0 && n < sizeof shortForm) {
        FormatText(g_app.location, sizeof g_app.location, "%s", shortForm);
        RemoveFromUserPath(g_app.location);
    }
    if (IsSingleName(g_app.appName)) MergeRegistry(g_app.appName, g_app.location);
    RemoveInstalledFiles(dialog);
    CleanUpSetupFolder();
    g_app.exitCode = kExitInstalled;
    LogLine("uninstalled: %s", g_app.location);
    if (dialog == nullptr) return;  // unattended: no question, never a restart

    ShowWindow(dialog, SW_HIDE);
    if (ShowMessage(nullptr,
                    "Uninstallation is complete. Some items could not be\nremoved, but will be "
                    "removed the next time you start\nWindows. You should not install any new "
                    "software until\nafter you have restarted your computer or Windows.\n\n    "
                    "Would you like to restart your computer now?",
                    "UnInstall complete", MB_OKCANCEL | MB_ICONINFORMATION) == IDOK)
        RestartComputer();
    EndDialog(dialog, 1);
}

INT_PTR CALLBACK UninstallProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // Once OK is taken the dialog answers but takes no further command.
    if (g_app.busy && (message == WM_COMMAND || message == WM_CLOSE)) return TRUE;
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) OnUninstall(dialog);
        else if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 2);  // nothing done
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 2);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

INT_PTR RunUninstallDialog(HWND owner) {
    if (!g_app.switches.silent)
        return DialogBoxParamA(g_app.instance, "UNINSTALL", owner, UninstallProc, 0);
    OnUninstall(nullptr);
    return 1;
}
