// CleanUpSetupFolder: deletes the setup files from the current folder and,
// since the running "Setup.exe" cannot delete itself, records it and the
// folder in "delztksu.bat" in the temporary folder, which "deltmp.bat" runs
// once at the next logon through the RunOnce key.
#include <windows.h>
#include <stdlib.h>

#include "common/FileHelpers.h"
#include "common/Registry.h"
#include "installer/RemovalBatch.h"
#include "installer/SetupApp.h"
#include "installer/SetupIni.h"

namespace {

void DeleteInFolder(const char* folder, const char* name) {
    char path[kTextRoom];
    if (FormatText(path, sizeof path, "%s\\%s", folder, name) >= 0 && DeleteFileA(path))
        LogLine("removed: %s", path);  // missing or locked files are passed over
}

void DeleteListedFiles(const char* folder, const char* iniPath) {
    uint32_t n = IniReadInt(iniPath, "NUMBER_OF_FILES", "files");
    uint32_t listed = IniReadHighestIndex(iniPath, "FILES", "file");
    if (listed < n) n = listed;
    for (uint32_t i = 1; i <= n && i != 0; i++) {
        char key[32];
        char name[kTextRoom];
        IniIndexedKey("file", i, key, sizeof key);
        IniReadString(iniPath, "FILES", key, name, kTextRoom);
        if (!IsSafeRelativeName(name)) continue;
        if (lstrcmpiA(FileNamePart(name), "setup.ini") == 0) continue;
        DeleteInFolder(folder, name);
    }
}

void DeleteFirstGid(const char* folder) {
    char pattern[kTextRoom];
    if (FormatText(pattern, sizeof pattern, "%s\\*.gid", folder) < 0) return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    FindClose(search);
    DeleteInFolder(folder, found.cFileName);
}

// Adds the folder's lines to an existing "delztksu.bat", keeping every line
// already in it, or writes a fresh one when there is none; either way the
// new text is written beside and moved into place. A file that is there but
// cannot be read is left as it is.
void RecordFolder(const char* batchPath, const char* folder) {
    char* old = nullptr;
    char* updated = nullptr;
    size_t updatedLen = 0;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD size = 0;
    DWORD got = 0;
    if (!PathExists(batchPath)) {
        char fresh[4 * kTextRoom];
        int n = BuildRemovalBatch(folder, fresh, sizeof fresh);
        if (n > 0) WriteFileSafely(batchPath, fresh, (DWORD)n);
        return;
    }
    file = CreateFileA(batchPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE) goto done;
    size = GetFileSize(file, nullptr);
    if (size == INVALID_FILE_SIZE) goto done;
    old = (char*)malloc((size_t)size + 1);
    if (old == nullptr || !ReadFile(file, old, size, &got, nullptr) || got != size) goto done;
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    updated = UpdateRemovalBatch(old, got, folder, &updatedLen);
    if (updated != nullptr) WriteFileSafely(batchPath, updated, (DWORD)updatedLen);
done:
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    free(old);
    free(updated);
}

}  // namespace

void CleanUpSetupFolder() {
    char folder[kTextRoom];
    DWORD n = GetCurrentDirectoryA(kTextRoom, folder);
    if (n == 0 || n >= kTextRoom) return;
    char iniPath[kTextRoom];
    FormatText(iniPath, sizeof iniPath, "%s\\%s", folder, "setup.ini");
    DeleteListedFiles(folder, iniPath);
    static const char* const kSetupFiles[] = {"oembmp.bmp", "oemsetup.bmp", "setup.reg",
                                              "ztkreg.exe", "setup.ini"};
    for (const char* name : kSetupFiles) DeleteInFolder(folder, name);
    DeleteFirstGid(folder);

    char temp[kTextRoom];
    n = GetTempPathA(kTextRoom, temp);
    if (n == 0 || n >= kTextRoom) return;
    char batchPath[kTextRoom];
    char startPath[kTextRoom];
    if (FormatText(batchPath, sizeof batchPath, "%sdelztksu.bat", temp) < 0) return;
    if (FormatText(startPath, sizeof startPath, "%sdeltmp.bat", temp) < 0) return;
    RecordFolder(batchPath, folder);
    char start[4 * kTextRoom];
    int len = BuildStartBatch(temp, start, sizeof start);
    if (len > 0) WriteFileSafely(startPath, start, (DWORD)len);
    LogLine("clean-up: %s, the rest at the next logon (%s)", folder, batchPath);
    RegWriteString("hkcu", "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "", startPath);
}
