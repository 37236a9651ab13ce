// The Apps & features entry of the current user: where people look for an
// installed application and its uninstall. Written after a complete
// installation, removed by the uninstall.
#include <windows.h>

#include "installer/SetupApp.h"

namespace {

// The %s takes the application name; both writing and removing format this same pattern, so they
// reach the same key under HKEY_CURRENT_USER.
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s";

// The installed copy of setup.exe (the first "orgfile" of that name), which
// the uninstall runs. Returns false when the description installs none.
bool FindInstalledSetup(char* path) {
    uint32_t count = ListedCount(g_app.fileCount, "FILES", "orgfile");
    for (uint32_t i = 1; i <= count; i++) {
        char name[kTextRoom];
        ReadIniIndexed("FILES", "orgfile", i, name, kIniTextRoom);
        // Only the file name part is compared, without regard to case, so "bin\Setup.EXE" matches
        // and the returned path keeps its subfolder under the long install location; a path too
        // long for kTextRoom returns false without trying later entries.
        if (IsSafeRelativeName(name) && lstrcmpiA(FileNamePart(name), "setup.exe") == 0)
            return FormatText(path, kTextRoom, "%s\\%s", g_app.longLocation, name) >= 0;
    }
    return false;
}

// The installed files' size in KB, rounded up.
DWORD InstalledKilobytes() {
    uint64_t bytes = 0;
    uint32_t count = ListedCount(g_app.fileCount, "FILES", "orgfile");
    for (uint32_t i = 1; i <= count; i++) {
        char name[kTextRoom];
        char path[kTextRoom];
        WIN32_FILE_ATTRIBUTE_DATA data;
        ReadIniIndexed("FILES", "orgfile", i, name, kIniTextRoom);
        if (!IsSafeRelativeName(name) ||
            FormatText(path, sizeof path, "%s\\%s", g_app.longLocation, name) < 0 ||
            !GetFileAttributesExA(path, GetFileExInfoStandard, &data))
            continue;
        // The two 32-bit halves are joined into 64 bits so a file over 4 GB counts in full; a name
        // that is unsafe, too long or unreadable adds nothing.
        bytes += ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    }
    // Rounds up: 1025 bytes give (1025 + 1023) / 1024 = 2 KB, and 0 bytes give 0.
    return (DWORD)((bytes + 1023) / 1024);
}

void SetText(HKEY key, const char* name, const char* value) {
    DWORD n = 0;
    while (value[n] != '\0') n++;
    // A REG_SZ size counts the terminating zero, hence n + 1: "App" is written as 4 bytes.
    RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)value, n + 1);
}

void SetNumber(HKEY key, const char* name, DWORD value) {
    RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE*)&value, sizeof value);
}

}  // namespace

void WriteUninstallEntry() {
    char setupPath[kTextRoom];
    char keyPath[2 * kTextRoom];
    // Without an installed setup.exe the uninstall strings would have nothing to run, so no entry
    // is written at all.
    if (!FindInstalledSetup(setupPath)) {
        LogLine("uninstall entry: none (the description installs no setup.exe)");
        return;
    }
    FormatText(keyPath, sizeof keyPath, kUninstallKey, g_app.appName);
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        LogLine("uninstall entry: HKEY_CURRENT_USER\\%s could not be written", keyPath);
        return;
    }
    char text[2 * kTextRoom];
    SetText(key, "DisplayName", g_app.appName);
    ReadIniText("APPNAME", "version", text, kIniTextRoom);
    // Version and publisher are optional: an empty text leaves the value out rather than writing
    // an empty string.
    if (text[0] != '\0') SetText(key, "DisplayVersion", text);
    ReadIniText("APPNAME", "publisher", text, kIniTextRoom);
    if (text[0] != '\0') SetText(key, "Publisher", text);
    SetText(key, "InstallLocation", g_app.longLocation);
    // The quotes keep a path with spaces as one argument; the quiet string adds /S for uninstalls
    // run without questions.
    FormatText(text, sizeof text, "\"%s\" -uninstall", setupPath);
    SetText(key, "UninstallString", text);
    FormatText(text, sizeof text, "\"%s\" -uninstall /S", setupPath);
    SetText(key, "QuietUninstallString", text);
    SetNumber(key, "EstimatedSize", InstalledKilobytes());
    // With NoModify and NoRepair set to 1, Windows offers only the uninstall for this entry.
    SetNumber(key, "NoModify", 1);
    SetNumber(key, "NoRepair", 1);
    RegCloseKey(key);
    LogLine("uninstall entry: HKEY_CURRENT_USER\\%s", keyPath);
}

void RemoveUninstallEntry(const char* name) {
    char keyPath[2 * kTextRoom];
    FormatText(keyPath, sizeof keyPath, kUninstallKey, name);
    // RegDeleteKeyA removes only a key without subkeys; an entry that is missing or cannot be
    // removed is passed over silently, and only a removal is logged.
    if (RegDeleteKeyA(HKEY_CURRENT_USER, keyPath) == ERROR_SUCCESS)
        LogLine("uninstall entry removed: HKEY_CURRENT_USER\\%s", keyPath);
}
