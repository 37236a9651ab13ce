// The registry step and the PATH offer. The installation record maps the
// application name to the install folder under HKEY_CLASSES_ROOT; the
// description's registry lines go into "Setup.reg", which the registry tool
// "ztkreg.exe" merges (or, when uninstalling, removes again).
#include <windows.h>

#include <stdlib.h>

#include "installer/SetupApp.h"

namespace {

// How long the registry tool may take before the installation goes on
// without it. It is left running then.
const DWORD kRegistryToolWaitMs = 10000;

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

// "Setup.reg": the header, an empty line and each transformed line, up to
// the last line the description lists. A line too long once the folder is
// in is left out whole. Written beside and moved into place.
bool WriteRegistryFile(const char* location) {
    char path[kTextRoom];
    if (FormatText(path, sizeof path, "%s\\Setup.reg", location) < 0) return false;
    uint32_t count = ListedCount(g_app.regLineCount, "REGISTRY", "line");
    char* text = (char*)malloc(12 + (size_t)count * (kRegLineRoom + 2));
    if (text == nullptr) return false;
    DWORD length = 12;
    CopyMemory(text, "REGEDIT4\r\n\r\n", 12);
    for (uint32_t i = 1; i <= count; i++) {
        char line[kRegLineRoom];
        char* out = text + length;
        ReadIniIndexed("REGISTRY", "line", i, line, kRegLineRoom);
        int n = TransformRegistryLine(line, location, out);
        if (n < 0) continue;
        out[n] = '\r';
        out[n + 1] = '\n';
        length += (DWORD)n + 2;
    }
    bool written = WriteFileSafely(path, text, length);
    free(text);
    return written;
}

// The record notes a merge that failed, for whoever looks after the
// installation later.
void NoteRegistryFailure(const char* name) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, name, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    static const char kFailed[] = "failed: the registry settings were not applied";
    RegSetValueExA(key, "RegistryMerge", 0, REG_SZ, (const BYTE*)kFailed, sizeof kFailed);
    RegCloseKey(key);
}

// Starts the tool hidden in a new console with quoted paths and waits a
// bounded time for it, so that "Setup.reg" and the tool are still there
// while it runs. Returns its exit code, or -1 when it could not be started
// or is still running.
int RunRegistryTool(const char* location, bool remove) {
    char command[3 * kTextRoom];
    int n = remove ? FormatText(command, sizeof command, "\"%s\\ztkreg.exe\" /d \"%s\\setup.reg\"",
                                location, location)
                   : FormatText(command, sizeof command, "\"%s\\ztkreg.exe\" \"%s\\setup.reg\"",
                                location, location);
    if (n < 0) return -1;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                        nullptr, &startup, &process))
        return -1;
    // The windows go on answering while the tool runs.
    int wasBusy = g_app.busy;
    g_app.busy = 1;
    DWORD started = GetTickCount();
    DWORD waited = 0;
    while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, kRegistryToolWaitMs - waited,
                                     QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        KeepResponsive(nullptr);
        waited = GetTickCount() - started;
        if (waited >= kRegistryToolWaitMs) break;
    }
    g_app.busy = wasBusy;
    DWORD code = (DWORD)-1;
    if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &code))
        code = (DWORD)-1;  // a slow tool runs on
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return (int)code;
}

// The PATH line appended to "C:\\Autoexec.bat": the old text and the line,
// written beside and moved into place, keeping the file's attributes. A
// file that exists but cannot be read is left alone.
void AppendToBootBatch() {
    const char* path = "C:\\Autoexec.bat";
    char line[2 * kTextRoom];
    int n = BuildPathLine(g_app.location, line, sizeof line);
    if (n <= 0) return;
    DWORD attributes = GetFileAttributesA(path);
    DWORD size = 0;
    char* text = nullptr;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        size = GetFileSize(file, nullptr);
        DWORD got = 0;
        text = size < 0x1000000 ? (char*)malloc((size_t)size + (size_t)n) : nullptr;
        bool read = text != nullptr && ReadFile(file, text, size, &got, nullptr) && got == size;
        CloseHandle(file);
        if (!read) {
            free(text);
            return;
        }
    } else if (attributes != INVALID_FILE_ATTRIBUTES) {
        return;
    } else {
        text = (char*)malloc((size_t)n);
        if (text == nullptr) return;
    }
    CopyMemory(text + size, line, (DWORD)n);
    if (WriteFileSafely(path, text, size + (DWORD)n)) {
        if (attributes != INVALID_FILE_ATTRIBUTES) (void)SetFileAttributesA(path, attributes);
        LogLine("PATH: line appended to %s", path);
    }
    free(text);
}

void Announce() {
    DWORD_PTR result;
    (void)SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, (LPARAM) "Environment",
                              SMTO_ABORTIFHUNG, 5000, &result);
}

// Rewrites the user's own PATH value with `change` applied; the value keeps
// its type (a new one expands references). Returns the change's result.
int ChangeUserPath(const char* folder, int (*change)(const char*, const char*, char*, size_t)) {
    static char old[32768];
    static char updated[32768];
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Environment", 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return -1;
    DWORD type = REG_EXPAND_SZ;
    DWORD size = sizeof old - 1;
    LONG status = RegQueryValueExA(key, "Path", nullptr, &type, (BYTE*)old, &size);
    if (status == ERROR_FILE_NOT_FOUND) {
        type = REG_EXPAND_SZ;
        size = 0;
    } else if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        RegCloseKey(key);
        return -1;
    }
    old[size] = '\0';
    int result = change(old, folder, updated, sizeof updated);
    if (result > 0) {
        DWORD length = 0;
        while (updated[length] != '\0') length++;
        if (length == 0) RegDeleteValueA(key, "Path");
        else RegSetValueExA(key, "Path", 0, type, (const BYTE*)updated, length + 1);
    }
    RegCloseKey(key);
    if (result > 0) Announce();
    return result;
}

}  // namespace

bool MergeRegistry(const char* name, const char* location) {
    bool uninstall = g_app.mode == kModeUninstall;
    WriteInstallationRecord(name, location);
    if (uninstall) RegDeleteKeyA(HKEY_CLASSES_ROOT, name);
    bool lines = g_app.regLineCount > 0;
    bool written = lines && WriteRegistryFile(location);
    int code = RunRegistryTool(location, uninstall);
    // Without lines there is nothing the tool could fail to merge.
    bool merged = !lines || (written && code == 0);
    if (!merged) {
        LogLine("registry: %s failed (registry tool exit code %d)", uninstall ? "removal" : "merge",
                code);
        if (!uninstall) NoteRegistryFailure(name);
    }
    return merged;
}

void AddToUserPath(const char* folder) {
    if (ChangeUserPath(folder, AddPathElement) > 0)
        LogLine("PATH: %s added to HKEY_CURRENT_USER\\Environment", folder);
}

void RemoveFromUserPath(const char* folder) {
    if (ChangeUserPath(folder, RemovePathElement) > 0)
        LogLine("PATH: %s removed from HKEY_CURRENT_USER\\Environment", folder);
}

void OfferPathChange(HWND owner) {
    if (g_app.switches.silent && !g_app.switches.addPath) {
        g_app.changeAutoexec = 0;
        LogLine("PATH: not changed (no /PATH)");
        return;
    }
    if (ShowMessage(owner,
                    "It is recommended that you add the intallation path to your 'Autoexec.bat' "
                    "file now.\nYour old 'Autoexec.bat' file will be saved as 'Autoexec.opu'\nPress "
                    "OK to continue or CANCEL to bypass.",
                    "Setup", MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
        g_app.changeAutoexec = 0;
        return;
    }
    // Current systems read no boot batch file: the user's own PATH in the
    // registry is what takes effect there.
    AddToUserPath(g_app.longLocation);
    (void)CopyFileA("c:\\Autoexec.bat", "c:\\Autoexec.opu", FALSE);  // no file, no backup
    AppendToBootBatch();
}
