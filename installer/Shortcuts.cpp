// Shortcut files: one per listed shortcut in the program group and, when
// asked, on the desktop. A shortcut to "setup.exe" is the uninstall
// shortcut: it passes " -uninstall" and starts in the install folder.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "common/FileHelpers.h"
#include "installer/SetupApp.h"
#include "common/SafeLoad.h"

HRESULT CreateShortcut(const char* linkPath, const char* targetPath) {
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    typedef HRESULT(WINAPI * Create)(REFCLSID, LPUNKNOWN, DWORD, REFIID, void**);
    Create create = (Create)(void*)SystemProc("ole32.dll", "CoCreateInstance");
    if (create == nullptr) return E_FAIL;
    HRESULT result = create(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                            (void**)&link);
    if (FAILED(result)) return result;
    result = link->QueryInterface(IID_IPersistFile, (void**)&file);
    if (FAILED(result)) {
        link->Release();
        return result;
    }
    link->SetPath(targetPath);
    if (lstrcmpiA(FileNamePart(targetPath), "setup.exe") == 0) {
        link->SetArguments(" -uninstall");
        link->SetWorkingDirectory(g_app.location);
    }
    WCHAR wide[kTextRoom];
    if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, kTextRoom) == 0) wide[0] = 0;
    result = file->Save(wide, FALSE);
    file->Release();
    link->Release();
    return result;
}

void CreateShortcuts(bool onDesktop) {
    uint32_t count = ListedCount(g_app.shortcutCount, "FILES", "shortcut");
    for (uint32_t i = 1; i <= count && i != 0; i++) {
        char targetName[kTextRoom];
        char linkName[kTextRoom];
        ReadIniIndexed("FILES", "orgfile", i, targetName, kIniTextRoom);
        ReadIniIndexed("FILES", "shortcut", i, linkName, kIniTextRoom);
        // A link or target name that leaves its folder is not made.
        if (!IsSafeRelativeName(targetName) || !IsSafeRelativeName(linkName)) continue;
        char target[kTextRoom];
        char link[kTextRoom];
        if (FormatText(target, sizeof target, "%s\\%s", g_app.longLocation, targetName) < 0) continue;
        // A failed shortcut is silently missing (the log says so).
        if (FormatText(link, sizeof link, "%s\\%s.lnk", g_app.programGroup, linkName) >= 0)
            LogLine("shortcut: %s%s", link, SUCCEEDED(CreateShortcut(link, target)) ? "" : " (failed)");
        if (onDesktop && FormatText(link, sizeof link, "%s\\%s.lnk", g_app.desktop, linkName) >= 0)
            LogLine("shortcut: %s%s", link, SUCCEEDED(CreateShortcut(link, target)) ? "" : " (failed)");
    }
}
