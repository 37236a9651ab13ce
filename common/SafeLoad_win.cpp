// Library loading that never looks in the program's own folder. The programs
// import only kernel32, user32, gdi32, advapi32 and msvcrt statically;
// everything else goes through LoadSystemLibrary.
#include "common/SafeLoad.h"

#include <commctrl.h>

void RestrictLibrarySearch(void) {
    typedef BOOL(WINAPI * SetDefaultDirs)(DWORD);
    typedef BOOL(WINAPI * SetDllDir)(LPCSTR);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel == 0) return;
    SetDefaultDirs setDefault = (SetDefaultDirs)(void*)GetProcAddress(kernel, "SetDefaultDllDirectories");
    if (setDefault) (void)setDefault(0x00000800);   // LOAD_LIBRARY_SEARCH_SYSTEM32
    // Drops the current folder from the classic search order as well.
    SetDllDir setDir = (SetDllDir)(void*)GetProcAddress(kernel, "SetDllDirectoryA");
    if (setDir) (void)setDir("");
    // Libraries that system code loads late, on first use, by bare name and
    // with the program's folder in the search (Wine's builtins do, through
    // their delay-load stubs): once loaded from the system folder here, a
    // later load by name finds them in memory and searches nothing.
    static const char* const kLateLoaded[] = {"ole32.dll", "oleaut32.dll", "msimg32.dll",
                                              "uxtheme.dll", "shlwapi.dll"};
    for (const char* name : kLateLoaded) (void)LoadSystemLibrary(name);
}

HMODULE LoadSystemLibrary(const char* fileName) {
    char path[MAX_PATH];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length + 1 + lstrlenA(fileName) >= MAX_PATH) return 0;
    path[length] = '\\';
    lstrcpynA(path + length + 1, fileName, MAX_PATH - (int)length - 1);
    // Its imports come from the system folder only; systems that lack the
    // search flags refuse them, and then its own folder is searched first.
    HMODULE module = LoadLibraryExA(path, 0, 0x00000800 | 0x00000100);
    if (module == 0) module = LoadLibraryExA(path, 0, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module;
}

FARPROC SystemProc(const char* fileName, const char* name) {
    HMODULE module = GetModuleHandleA(fileName);
    if (module == 0) module = LoadSystemLibrary(fileName);
    return module ? GetProcAddress(module, name) : 0;
}

int BrowseForFolderPath(BROWSEINFOA* info, char* path) {
    typedef LPITEMIDLIST(WINAPI * Browse)(BROWSEINFOA*);
    typedef BOOL(WINAPI * PathFromList)(LPCITEMIDLIST, char*);
    typedef void(WINAPI * FreeMemory)(void*);
    Browse browse = (Browse)(void*)SystemProc("shell32.dll", "SHBrowseForFolderA");
    PathFromList pathFromList = (PathFromList)(void*)SystemProc("shell32.dll", "SHGetPathFromIDListA");
    FreeMemory freeMemory = (FreeMemory)(void*)SystemProc("ole32.dll", "CoTaskMemFree");
    if (browse == 0 || pathFromList == 0) return 0;
    LPITEMIDLIST chosen = browse(info);
    if (chosen == 0) return 0;
    int ok = pathFromList(chosen, path) ? 1 : 0;
    if (freeMemory) freeMemory(chosen);
    return ok;
}

int LoadCommonControls(void) {
    typedef BOOL(WINAPI * InitEx)(const INITCOMMONCONTROLSEX*);
    typedef void(WINAPI * Init)(void);
    HMODULE comctl = LoadSystemLibrary("comctl32.dll");
    if (comctl == 0) return 0;
    InitEx initEx = (InitEx)(void*)GetProcAddress(comctl, "InitCommonControlsEx");
    if (initEx) {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
        return initEx(&controls) ? 1 : 0;
    }
    Init init = (Init)(void*)GetProcAddress(comctl, "InitCommonControls");
    if (init) init();
    return init != 0;
}
