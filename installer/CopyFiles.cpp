// Copying one listed file from the setup folder into the install folder,
// through the platform's LZ expansion (compressed sources are expanded,
// plain ones copied unchanged), and the folder browser.
#include <windows.h>
#include <lzexpand.h>
#include <shlobj.h>

#include "common/SafeLoad.h"

#include "common/FileHelpers.h"
#include "installer/SetupApp.h"
#include "setup_res.h"

namespace {

// 1 when the installed file is strictly newer than the source.
bool InstalledIsNewer(const char* source, const char* target) {
    WIN32_FILE_ATTRIBUTE_DATA s;
    WIN32_FILE_ATTRIBUTE_DATA t;
    if (!GetFileAttributesExA(target, GetFileExInfoStandard, &t)) return false;
    if (!GetFileAttributesExA(source, GetFileExInfoStandard, &s)) return false;
    return CompareFileTime(&t.ftLastWriteTime, &s.ftLastWriteTime) > 0;
}

// The LZ expansion service, loaded from the system folder when first used.
struct LzFunctions {
    INT(WINAPI* open)(LPSTR, LPOFSTRUCT, WORD);
    LONG(WINAPI* copy)(INT, INT);
    void(WINAPI* close)(INT);
};

bool LoadLz(LzFunctions* lz) {
    lz->open = (INT(WINAPI*)(LPSTR, LPOFSTRUCT, WORD))(void*)SystemProc("lz32.dll", "LZOpenFileA");
    lz->copy = (LONG(WINAPI*)(INT, INT))(void*)SystemProc("lz32.dll", "LZCopy");
    lz->close = (void(WINAPI*)(INT))(void*)SystemProc("lz32.dll", "LZClose");
    return lz->open != nullptr && lz->copy != nullptr && lz->close != nullptr;
}

// Expands or copies source into a new working file beside target, then
// moves it over target: a file or link at the target is replaced, never
// written through. Returns 1 when the copy worked. An empty file copies as
// 0 bytes and counts too: LZ errors are negative.
int LzCopyFile(const char* source, const char* target) {
    LzFunctions lz;
    char work[kTextRoom];
    if (!LoadLz(&lz) || !CreateWorkingFile(target, work)) return 0;
    OFSTRUCT sourceInfo;
    OFSTRUCT workInfo;
    int copied = 0;
    INT in = lz.open(const_cast<char*>(source), &sourceInfo, OF_READ | OF_SHARE_DENY_NONE);
    INT out = -1;
    if (in < 0) goto done;
    out = lz.open(work, &workInfo, OF_WRITE);
    if (out < 0) goto done;
    copied = lz.copy(in, out) >= 0;
done:
    if (out >= 0) lz.close(out);
    if (in >= 0) lz.close(in);
    if (!copied) {
        (void)DeleteFileA(work);
        return 0;
    }
    return MoveIntoPlace(work, target) ? 1 : 0;
}

}  // namespace

int CopySetupFile(HWND dialog, uint32_t index) {
    SetDlgItemTextA(dialog, IDC_STATUS_LINE, "");
    char folder[kTextRoom];
    DWORD n = GetCurrentDirectoryA(kIniTextRoom, folder);
    if (n == 0 || n >= kIniTextRoom) folder[0] = '\0';
    RemoveTrailingBackslash(folder);
    FormatText(g_app.iniPath, sizeof g_app.iniPath, "%s\\setup.ini", folder);

    char sourceName[kTextRoom];
    char targetName[kTextRoom];
    ReadIniIndexed("FILES", "file", index, sourceName, kIniTextRoom);
    ReadIniIndexed("FILES", "orgfile", index, targetName, kIniTextRoom);
    char source[2 * kTextRoom];
    char target[2 * kTextRoom];
    int sourceFits = FormatText(source, kTextRoom, "%s\\%s", folder, sourceName) >= 0;
    int targetFits = FormatText(target, kTextRoom, "%s\\%s", g_app.location, targetName) >= 0;

    // A missing entry is a missing file.
    if (sourceName[0] == '\0') {
        g_app.lastFileStatus = 2;
        LogLine("missing: entry file%u", index);
        return 0;
    }
    // Names from the description stay inside their folders: a rooted or
    // drive name, a colon, or a "." or ".." part would reach elsewhere. Such
    // a file is not copied (nor looked for).
    if (!IsSafeRelativeName(sourceName) || !IsSafeRelativeName(targetName) || !sourceFits ||
        !targetFits) {
        g_app.lastFileStatus = 0;
        LogLine("refused: entry %u names a file outside its folder", index);
        return 1;
    }
    if (!PathExists(source)) {
        g_app.lastFileStatus = 2;
        LogLine("missing: %s", source);
        return 0;
    }
    if (InstalledIsNewer(source, target)) {
        g_app.lastFileStatus = 0;
        LogLine("skipped: %s (the installed file is newer)", target);
        return 1;
    }
    g_app.lastFileStatus = 0;
    char status[3 * kTextRoom];
    FormatText(status, sizeof status, "Copying:  %s", target);
    SetDlgItemTextA(dialog, IDC_STATUS_LINE, status);
    if (LzCopyFile(source, target)) {
        g_app.copiedCount++;
        LogLine("copied: %s -> %s", source, target);
    } else {
        LogLine("not copied: %s -> %s", source, target);
    }
    Sleep(10);
    return 1;
}

bool ChooseFolder(HWND owner, char* result, const char* title) {
    BROWSEINFOA info = {};
    char display[MAX_PATH];
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = (title != nullptr && title[0] != '\0') ? title : "Select a folder:";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    if (!BrowseForFolderPath(&info, result)) result[0] = '\0';
    return result[0] != '\0';
}
