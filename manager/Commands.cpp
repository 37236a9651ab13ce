// The main window's commands, one small function each, and the calls into
// the archive operations that several of them share.
#include "manager/App.h"

#include <shellapi.h>
#include <stdlib.h>
#include <string.h>

#include "common/FileHelpers.h"
#include "common/Registry.h"
#include "manager/ManagerText.h"
#include "resources/Quasp_res.h"

static const char kSettingsKey[] = "Software\\Zentrik\\Quasp";

// ---- Busy state and the operations

void BeginBusy(void) {
    if (g_app.busy == 0) g_app.busy = (HWND)1;
}

// Ends the busy state: the progress window goes, the light turns green.
void EndBusy(void) {
    if (g_app.progress != 0) DestroyWindow(g_app.progress);
    g_app.progress = 0;
    g_app.busy = 0;
    SetStatusLight("greenlight");
}

// Counts and adds; the archive handle is let go first, as the add opens the
// file itself. Leaves the count added in the entry count, and the flag as
// the add-subfolders setting.
int AddFilesNow(const char* sourceFolder, const char* pattern, int recurse) {
    BeginBusy();
    AddOptions options;
    ZeroMemory(&options, sizeof options);
    CopyText(options.sourceFolder, sizeof options.sourceFolder, sourceFolder);
    CopyText(options.pattern, sizeof options.pattern, pattern);
    options.includeSubfolders = recurse;
    g_app.entryCount = CountFiles(options.sourceFolder, recurse);
    ReleaseArchive();
    g_app.entryCount = AddToArchive(&options, g_app.archivePath, 2, g_app.entryCount, ManagerUi(),
                                    &g_app.recursiveSearch);
    EndBusy();
    return g_app.entryCount;
}

// ---- Replacing an archive by a folder

// What the add into the working file met: files it left out and whether it
// failed as a whole (the add only knows the working file, so the failure is
// told by the caller, who names the archive the user cares about).
struct ReplaceWatch {
    int skipped;
    int failed;
    char failure[kMessageRoom];
};
static ReplaceWatch s_watch;
static OperationUi s_watchedUi;

static void WatchSkipped(void* context, const char* name, const char* reason) {
    ++s_watch.skipped;
    OperationUi* ui = ManagerUi();
    if (ui->skipped != 0) ui->skipped(context, name, reason);
}

static void WatchFailed(void*, const char*, const char* reason) {
    s_watch.failed = 1;
    CopyText(s_watch.failure, sizeof s_watch.failure, reason);
}

static void TellNotReplaced(const char* reason) {
    char text[kMessageRoom];
    wsprintfA(text, "Could not replace %s: %s.\nThe archive was left as it was.", g_app.archivePath,
              reason);
    MessageBoxA(g_app.mainWindow, text, "Quasp - Error", MB_OK | MB_ICONEXCLAMATION);
}

int ReplaceArchiveWithFolder(const char* folder, int recurse) {
    char working[260];
    if (!JoinText(working, sizeof working, g_app.archivePath, ".~!~", "")) {
        TellNotReplaced("the path is too long");
        return 0;
    }
    (void)DeletePath(working);  // a leftover of an earlier run
    ZeroMemory(&s_watch, sizeof s_watch);
    s_watchedUi = *ManagerUi();
    s_watchedUi.skipped = WatchSkipped;
    s_watchedUi.failed = WatchFailed;
    AddOptions options;
    ZeroMemory(&options, sizeof options);
    CopyText(options.sourceFolder, sizeof options.sourceFolder, folder);
    CopyText(options.pattern, sizeof options.pattern, "*.*");
    CopyText(options.replacing, sizeof options.replacing, LastPathPart(g_app.archivePath));
    options.includeSubfolders = recurse;
    BeginBusy();
    ReleaseArchive();
    g_app.entryCount = CountFiles(options.sourceFolder, recurse);
    g_app.entryCount = AddToArchive(&options, working, 2, g_app.entryCount, &s_watchedUi,
                                    &g_app.recursiveSearch);
    EndBusy();
    const char* reason = 0;
    if (s_watch.failed) {
        reason = s_watch.failure;
    } else if (s_watch.skipped > 0) {
        reason = "not every file could be added";
    } else if (!ReplaceFileAtomically(working, g_app.archivePath)) {
        reason = "the new archive could not be put in its place";
    }
    if (reason == 0) return 1;
    (void)DeletePath(working);
    TellNotReplaced(reason);
    return 0;
}

// Expands the current archive with the current ExpandOptions.
int ExpandNow(void) {
    BeginBusy();
    ReleaseArchive();
    int expanded = ExpandArchive(g_app.archivePath, g_app.expand.destFolder, &g_app.expand,
                                 g_app.entryCount, ManagerUi());
    EndBusy();
    return expanded;
}

// Creates an expand's destination. Returns 1 only when it is a folder
// afterwards: a file of that name in the way would take every entry.
int MakeDestinationFolder(char* folder) {
    if (!CreateDirectoryPath(folder)) return 0;
    DWORD attributes = GetFileAttributesA(folder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// ---- File menu

static void CommandNew(void) {
    if (!ChooseArchiveFile(g_app.mainWindow, g_app.archivePath, 1)) return;
    char caption[kMessageRoom];
    wsprintfA(caption, "Quasp - %s", g_app.archivePath);
    SetMainCaption(caption);
    ClearList();
    g_app.entryCount = 0;
    g_app.uncompressedTotal = 0;
    RunCommand(IDM_ADD);
}

static void CommandOpen(void) {
    if (!ChooseArchiveFile(g_app.mainWindow, g_app.archivePath, 0)) return;
    ClearList();
    g_app.entryCount = 0;
    ListArchive(g_app.archivePath);
}

static void CommandClose(void) {
    ReleaseArchive();
    ClearList();
    g_app.archivePath[0] = 0;
    SetMainCaption("Quasp");
    g_app.entryCount = 0;
    SetStatusText(1, "0 files");
    SaveSettings();
}

// Starts the builder on the open archive without waiting for it.
static void CommandSelfExtractor(void) {
    if (g_app.archivePath[0] == 0) return;
    char folder[260];
    if (!RegReadString("hkcr", kSettingsKey, "", folder)) folder[0] = 0;
    char command[kMessageRoom];
    wsprintfA(command, "\"%s\\Kiln.exe\" %s", folder, g_app.archivePath);
    ReleaseArchive();
    uint32_t processId = 0;
    (void)StartCommand(command, 1, &processId);  // the builder reports its own failures
}

static void CommandExit(void) {
    SaveSettings();
    if (!IsBusy()) PostQuitMessage(0);
}

// ---- Archive menu

static void CommandAdd(void) {
    if (DialogBoxParamA(g_app.instance, "ADDFILES", g_app.mainWindow, AddFilesDialogProc, 0) !=
        IDOK) {
        return;
    }
    SkipSummaryBegin();
    AddFilesNow(g_app.add.sourceFolder, g_app.add.pattern, g_app.recursiveSearch);
    ClearList();
    ListArchive(g_app.archivePath);
    EndBusy();
    g_app.expand.usePattern = 0;
    FinishOperation(0);
}

static void CommandExpand(void) {
    if (g_app.archivePath[0] == 0) return;
    if (DialogBoxParamA(g_app.instance, "EXPAND", g_app.mainWindow, ExpandDialogProc, 0) != IDOK) {
        return;
    }
    if (g_app.expand.pattern[0] != 0) g_app.expand.usePattern = 1;
    if (g_app.expand.destFolder[0] != 0) {
        SetCursor(LoadCursorA(0, (LPCSTR)IDC_WAIT));
        g_app.expand.overwriteAll = 0;
        SkipSummaryBegin();
        ExpandNow();
        g_app.expand.overwriteAll = 1;
        SetCursor(LoadCursorA(0, (LPCSTR)IDC_ARROW));
        FinishOperation(1);
    }
    g_app.expand.usePattern = 0;
}

// Deletes every selected entry in one rewrite of the archive. A failure is
// told by the operation itself; the archive is then as it was.
static void DeleteSelected(void) {
    int count = SelectedCount();
    char(*names)[260] = (char(*)[260])calloc((size_t)count, 260);
    const char** pointers = (const char**)calloc((size_t)count, sizeof(const char*));
    if (names == 0 || pointers == 0) {
        MessageBoxA(g_app.mainWindow, "Not enough memory to delete the selected files.",
                    "Quasp - Error", MB_OK | MB_ICONEXCLAMATION);
    } else {
        int n = 0;
        for (int item = NextSelectedItem(-1); item >= 0 && n < count;
             item = NextSelectedItem(item)) {
            ListItemName(item, names[n], sizeof names[n]);
            pointers[n] = names[n];
            ++n;
        }
        DeleteEntries(g_app.archivePath, pointers, n, g_app.entryCount, ManagerUi(), 0);
    }
    free(names);
    free(pointers);
}

static void CommandDelete(void) {
    int selected = SelectedCount();
    if (selected == 0) return;
    int answer;
    if (selected == 1) {
        char name[260];
        ListItemName(NextSelectedItem(-1), name, sizeof name);
        answer = MessageBoxA(g_app.mainWindow, name, "Delete?", MB_YESNO);
    } else {
        answer = MessageBoxA(g_app.mainWindow, "Delete all of the selected files?", "Delete?",
                             MB_YESNO);
    }
    if (answer == IDYES) {
        BeginBusy();
        ReleaseArchive();  // the delete replaces the file
        DeleteSelected();
    }
    ClearList();
    ListArchive(g_app.archivePath);
    EndBusy();
    g_app.expand.usePattern = 0;
}

static void CommandProperties(void) {
    if (g_app.archivePath[0] == 0) return;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(g_app.archivePath, GetFileExInfoStandard, &data)) return;
    if (data.nFileSizeLow == 0 && data.nFileSizeHigh == 0) return;
    DialogBoxParamA(g_app.instance, "PROPERTIES", g_app.mainWindow, ShowProperties, 0);
}

// ---- Options and help

static void ToggleOption(int* flag, int menuId) {
    *flag = !*flag;
    SetMenuCheck(menuId, *flag);
}

// A real help file starts with this signature; anything else would only
// make the system's help viewer complain (or, where it is missing, ask).
static int IsHelpFile(const char* path) {
    static const unsigned char kHelpMagic[4] = {0x3F, 0x5F, 0x03, 0x00};
    unsigned char head[4] = {0, 0, 0, 0};
    FILE* file = fopen(path, "rb");
    if (file == 0) return 0;
    size_t got = fread(head, 1, sizeof head, file);
    fclose(file);
    return got == sizeof head && memcmp(head, kHelpMagic, sizeof head) == 0;
}

// Help contents: the help file from the suite's folder through the system's
// help viewer; where no viewer can show it, the HTML guide beside it.
static void CommandHelp(void) {
    char folder[260];
    if (!RegReadString("hkcr", "Zentsuite", "", folder)) folder[0] = 0;
    char help[kMessageRoom];
    wsprintfA(help, "%s\\Zentpak.hlp", folder);
    if (IsHelpFile(help) && WinHelpA(g_app.mainWindow, help, HELP_CONTENTS, 0)) return;
    char guide[kMessageRoom];
    wsprintfA(guide, "%s\\Zentpak.html", folder);
    if (folder[0] == 0 || !PathExists(guide)) return;
    ShellExecuteA(g_app.mainWindow, "open", guide, 0, 0, SW_SHOWNORMAL);
}

static void CommandAbout(void) {
    DialogBoxParamA(g_app.instance, "ABOUTBOX", g_app.mainWindow, AboutProc, 0);
}

// ---- Opening one entry

// Waits for the program that shows the entry while the window stays alive.
static void WaitWhileShown(HANDLE process) {
    DWORD code = STILL_ACTIVE;
    while (process != 0 && GetExitCodeProcess(process, &code) && code == STILL_ACTIVE) {
        RepaintAll();
        // Wake for a message or for the end of the program, whichever comes.
        MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage((int)message.wParam);
                return;
            }
            if (!IsMainDialogMessage(&message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
    }
}

// A folder of this view's own under the temporary folder: a file already
// there under the entry's name belongs to someone else and must never be
// shown, marked or deleted. Creating the folder is the test that the name is
// free. Returns 1 with its path in `folder` (260 characters).
static int MakeViewFolder(char* folder) {
    char temp[260];
    if (!GetTempFolder(temp)) return 0;
    RemoveTrailingBackslash(temp);
    DWORD start = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (DWORD n = 0; n < 100; ++n) {
        char name[32];
        wsprintfA(name, "\\Quasp%08lX.tmp", (unsigned long)(start + n));
        if (!JoinText(folder, 260, temp, name, "")) return 0;
        if (CreateDirectoryA(folder, 0)) return 1;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return 0;
    }
    return 0;
}

// Expands the selected entry alone into its own folder. Returns 1 with the
// file's path in `file` (260 characters) when it is there; otherwise the
// user has been told why and the folder is gone.
static int ExpandForView(const char* name, const char* folder, char* file) {
    int keepPaths = g_app.expand.keepPaths;
    g_app.expand.keepPaths = 0;
    CopyText(g_app.expand.pattern, sizeof g_app.expand.pattern, LastPathPart(name));
    CopyText(g_app.expand.singleEntry, sizeof g_app.expand.singleEntry, name);
    CopyText(g_app.expand.destFolder, sizeof g_app.expand.destFolder, folder);
    int fits = JoinText(file, 260, folder, "\\", LastPathPart(name));
    SetCursor(LoadCursorA(0, (LPCSTR)IDC_WAIT));
    SetStatusText(0, "Searching...");
    g_app.expand.overwriteAll = 1;
    g_app.expand.usePattern = 1;
    SkipSummaryBegin();
    int expanded = ExpandNow();
    g_app.expand.keepPaths = keepPaths;
    g_app.expand.usePattern = 0;
    g_app.expand.singleEntry[0] = 0;
    SetCursor(LoadCursorA(0, (LPCSTR)IDC_ARROW));
    if (expanded > 0 && fits && PathExists(file)) return 1;
    // Told already when the expand left it out or failed; else say so here.
    if (FinishOperation(0)) {
        char text[kMessageRoom];
        wsprintfA(text, "%s could not be expanded, so it cannot be opened.", name);
        MessageBoxA(g_app.mainWindow, text, "Quasp - Error", MB_OK | MB_ICONERROR);
    }
    RemoveDirectoryA(folder);
    return 0;
}

// Expands the selected entry into a folder of its own under the temporary
// folder, opens it with the program the shell associates with it, and
// removes file and folder when that ends.
void ViewEntry(void) {
    int item = (int)SendMessageA(g_app.listView, LVM_GETSELECTIONMARK, 0, 0);
    char name[260];
    ListItemName(item, name, sizeof name);
    char folder[260];
    if (!MakeViewFolder(folder)) {
        MessageBoxA(g_app.mainWindow, "No folder for the file could be made in the temporary folder.",
                    "Quasp - Error", MB_OK | MB_ICONERROR);
        return;
    }
    char file[260];
    if (!ExpandForView(name, folder, file)) return;
    SetFileAttributesA(file, FILE_ATTRIBUTE_READONLY);

    SHELLEXECUTEINFOA info;
    ZeroMemory(&info, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = g_app.mainWindow;
    info.lpVerb = "open";
    info.lpFile = file;
    info.nShow = SW_SHOWNORMAL;
    BOOL started = ShellExecuteExA(&info);
    if (started && info.hProcess != 0) {
        WaitWhileShown(info.hProcess);
        CloseHandle(info.hProcess);
    }
    SetFileAttributesA(file, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(file);
    RemoveDirectoryA(folder);
}

// ---- Dispatch

void RunCommand(int id) {
    // Guarded commands do nothing while an operation runs.
    int guarded = id == IDM_NEW || id == IDM_OPEN || id == IDM_CLOSE || id == IDM_ADD ||
                  id == IDM_EXPAND || id == IDM_DELETE || id == IDM_PROPERTIES ||
                  (id >= IDM_SORTNAME && id <= IDM_SORTATTRIBUTES) || id == IDM_ABOUT ||
                  id == IDM_OPENENTRY;
    if (guarded && IsBusy()) return;
    switch (id) {
    case IDM_NEW: CommandNew(); break;
    case IDM_OPEN: CommandOpen(); break;
    case IDM_CLOSE: CommandClose(); break;
    case IDM_SELFEXTRACTOR: CommandSelfExtractor(); break;
    case IDM_EXIT: CommandExit(); break;
    case IDM_ADD: CommandAdd(); break;
    case IDM_EXPAND: CommandExpand(); break;
    case IDM_DELETE: CommandDelete(); break;
    case IDM_PROPERTIES: CommandProperties(); break;
    case IDM_EXTRACTWITHPATH: ToggleOption(&g_app.expand.keepPaths, id); break;
    case IDM_CMDEXTRACTWITHPATH: ToggleOption(&g_app.commandLineExtractWithPath, id); break;
    case IDM_RECURSIVE: ToggleOption(&g_app.recursiveSearch, id); break;
    case IDM_CMDRECURSIVE: ToggleOption(&g_app.commandLineRecursiveSearch, id); break;
    case IDM_SAVESETTINGS: SaveSettings(); break;
    case IDM_SORTNAME:
    case IDM_SORTSIZE:
    case IDM_SORTDATE:
    case IDM_SORTATTRIBUTES: SortList(id - IDM_SORTNAME); break;
    case IDM_HELPCONTENTS: CommandHelp(); break;
    case IDM_ABOUT: CommandAbout(); break;
    case IDM_OPENENTRY:
        if (SelectedCount() == 1) ViewEntry();
        break;
    default: break;
    }
}
