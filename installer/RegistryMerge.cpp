// The registry step and the PATH offer. The installation record maps the
// application name to the install folder under HKEY_CLASSES_ROOT; the
// description's registry lines go into "Setup.reg", which the registry tool
// "ztkreg.exe" merges (or, when uninstalling, removes again).
#include <windows.h>

#include "installer/SetupApp.h"

namespace {

// How long the registry tool may take before the installation goes on
// without it. It is left running then.
const DWORD kRegistryToolWaitMs = 10000;

void WriteAll(HANDLE file, const char* bytes, DWORD n) {
    DWORD written = 0;
    (void)WriteFile(file, bytes, n, &written, nullptr);  // a short write only loses registry lines
}

DWORD TextLength(const char* s) {
    DWORD n = 0;
    while (s[n] != '\0') n++;
    return n;
}

// The installation record: the default value of HKEY_CLASSES_ROOT\name.
// It lasts across restarts, as the other programs of the suite look their
// folder up in it.
void WriteInstallationRecord(const char* name, const char* location) {
    HKEY key;
    DWORD disposition;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, name, 0, const_cast<char*>(""),
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, nullptr, 0, REG_SZ, (const BYTE*)location, TextLength(location));
    RegCloseKey(key);
}

// "Setup.reg": the header, an empty line and each transformed line. A line
// too long once the folder is in is left out whole.
void WriteRegistryFile(const char* location) {
    char path[kTextRoom];
    if (FormatText(path, sizeof path, "%s\\Setup.reg", location) < 0) return;
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    WriteAll(file, "REGEDIT4\r\n\r\n", 12);
    for (uint32_t i = 1; i <= g_app.regLineCount && i != 0; i++) {
        char line[kRegLineRoom];
        char out[kRegLineRoom + 2];
        ReadIniIndexed("REGISTRY", "line", i, line, kRegLineRoom);
        int n = TransformRegistryLine(line, location, out);
        if (n < 0) continue;
        out[n] = '\r';
        out[n + 1] = '\n';
        WriteAll(file, out, (DWORD)n + 2);
    }
    CloseHandle(file);
}

// Starts the tool hidden in a new console with quoted paths and waits a
// bounded time for it, so that "Setup.reg" and the tool are still there
// while it runs.
void RunRegistryTool(const char* location, bool remove) {
    char command[3 * kTextRoom];
    int n = remove ? FormatText(command, sizeof command, "\"%s\\ztkreg.exe\" /d \"%s\\setup.reg\"",
                                location, location)
                   : FormatText(command, sizeof command, "\"%s\\ztkreg.exe\" \"%s\\setup.reg\"",
                                location, location);
    if (n < 0) return;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                        nullptr, &startup, &process))
        return;
    (void)WaitForSingleObject(process.hProcess, kRegistryToolWaitMs);  // a slow tool runs on
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace

void MergeRegistry(const char* name, const char* location) {
    bool uninstall = g_app.mode == kModeUninstall;
    WriteInstallationRecord(name, location);
    if (uninstall) RegDeleteKeyA(HKEY_CLASSES_ROOT, name);
    if (g_app.regLineCount > 0) WriteRegistryFile(location);
    RunRegistryTool(location, uninstall);
}

void OfferPathChange(HWND owner) {
    if (ShowMessage(owner,
                    "It is recommended that you add the intallation path to your 'Autoexec.bat' "
                    "file now.\nYour old 'Autoexec.bat' file will be saved as 'Autoexec.opu'\nPress "
                    "OK to continue or CANCEL to bypass.",
                    "Setup", MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
        g_app.changeAutoexec = 0;
        return;
    }
    (void)CopyFileA("c:\\Autoexec.bat", "c:\\Autoexec.opu", FALSE);  // no file, no backup
    DWORD attributes = GetFileAttributesA("C:\\Autoexec.bat");
    if (attributes == INVALID_FILE_ATTRIBUTES) attributes = FILE_ATTRIBUTE_NORMAL;
    HANDLE file = CreateFileA("C:\\Autoexec.bat", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              attributes, nullptr);
    // OPEN_ALWAYS, not CREATE_ALWAYS: a file that exists but could not be
    // opened above must never be emptied here.
    if (file == INVALID_HANDLE_VALUE)
        file = CreateFileA("C:\\Autoexec.bat", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    char line[2 * kTextRoom];
    int n = BuildPathLine(g_app.location, line, sizeof line);
    if (n > 0) {
        SetFilePointer(file, 0, nullptr, FILE_END);
        WriteAll(file, line, (DWORD)n);
    }
    CloseHandle(file);
}
