// Library loading that never looks in the program's own folder. The programs
// import only kernel32, user32, gdi32, advapi32, shell32, comdlg32, ole32 and
// msvcrt statically; anything else goes through LoadSystemLibrary.
#include "stub/SafeLoad.h"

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
}

HMODULE LoadSystemLibrary(const char* fileName) {
    char path[MAX_PATH];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length + 1 + lstrlenA(fileName) >= MAX_PATH) return 0;
    path[length] = '\\';
    lstrcpynA(path + length + 1, fileName, MAX_PATH - (int)length - 1);
    return LoadLibraryExA(path, 0, LOAD_WITH_ALTERED_SEARCH_PATH);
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
