// Files and folders dropped from the shell onto the main window: a single
// archive opens, a single folder is packed with all its subfolders, plain
// files are added one by one. What a drop leaves out is told once at its end.
#include "manager/App.h"

#include "manager/DragDrop.h"

#include <shellapi.h>
#include <stdlib.h>
#include <string.h>

#include "common/FileHelpers.h"
#include "manager/ManagerText.h"

static const char kReplaceQuestion[] = "The file %s already exists.\nDo you want to replace it?";
static const char kNotArchiveQuestion[] =
    "This is not a QSP file. Do you wish to create one and add this file to it?";

// Set while a drop is handled: its questions and dialogs pump messages, and a
// second drop arriving then must not start a second add.
static int s_dropping;

// ---- The cases of one dropped path

// A single folder: added with every subfolder, whatever the add-subfolders
// option says, to the open archive or to "<folder>.qsp" beside it. Returns 0
// when the user cancelled replacing an existing archive.
static int DropFolder(const char* folder) {
    if (g_app.archivePath[0] != 0) {
        AddFilesNow(folder, "*.*", 1);
        return 1;
    }
    char archive[kMessageRoom];
    wsprintfA(archive, "%s.qsp", folder);
    if (strlen(archive) >= sizeof g_app.archivePath) {
        SkipSummaryAdd(folder, "the archive's name would be too long");
        return 1;
    }
    CopyText(g_app.archivePath, sizeof g_app.archivePath, archive);
    if (!PathExists(g_app.archivePath)) {
        AddFilesNow(folder, "*.*", 1);
        return 1;
    }
    char text[kMessageRoom];
    wsprintfA(text, kReplaceQuestion, g_app.archivePath);
    if (MessageBoxA(g_app.mainWindow, text, "Overwrite?", MB_OKCANCEL) == IDCANCEL) return 0;
    ReplaceArchiveWithFolder(folder, 1);
    return 1;
}

// Why a dropped file put nothing into the archive, where the add's own rules
// leave it out without a word; null when the add has said why itself.
static const char* WhyNotAdded(const char* path, const char* name) {
    FoundFile info;
    if (!GetFileInfo(path, &info)) return "not found";
    if (name[0] == '.') return "names beginning with a dot are not added";
    if (info.size == 0) return "empty files are not added";
    if (CompareNoCase(name, LastPathPart(g_app.archivePath)) == 0) return "the archive itself";
    return 0;
}

// A file (or an archive among several paths, or a path that does not exist):
// added on its own, without subfolders; without an open archive the user
// first chooses one in the Add Files dialog.
static void DropFile(const char* path) {
    SplitAtLastBackslash(path, g_app.add.sourceFolder, sizeof g_app.add.sourceFolder,
                         g_app.expand.pattern, sizeof g_app.expand.pattern);
    g_app.expand.usePattern = 1;
    int go = g_app.archivePath[0] != 0;
    if (!go && MessageBoxA(g_app.mainWindow, kNotArchiveQuestion, "Quasp", MB_YESNO) == IDYES) {
        go = DialogBoxParamA(g_app.instance, "ADDFILES", g_app.mainWindow, AddFilesDialogProc,
                             0) == IDOK;
    }
    if (go) {
        int recursive = g_app.recursiveSearch;
        char name[260];
        CopyText(name, sizeof name, g_app.expand.pattern);
        const char* why = 0;
        if (AddFilesNow(g_app.add.sourceFolder, name, 0) == 0) why = WhyNotAdded(path, name);
        if (why != 0) SkipSummaryAdd(path, why);
        g_app.recursiveSearch = recursive;
    }
    EndBusy();
    g_app.expand.usePattern = 0;
    RepaintAll();
}

// Reads dropped path `index` (any length); null when it cannot be read.
static char* DroppedPath(HDROP drop, UINT index) {
    UINT length = DragQueryFileA(drop, index, 0, 0);
    char* path = (char*)malloc((size_t)length + 1);
    if (path == 0) return 0;
    if (DragQueryFileA(drop, index, path, length + 1) != length) path[0] = 0;
    path[length] = 0;
    return path;
}

// One dropped path in its place among `count`. Returns 0 to stop the drop.
static int DropOne(const char* path, UINT count) {
    if (strlen(path) >= 260) {
        SkipSummaryAdd(path, "path too long");
        return 1;
    }
    int isFolder = IsDirectoryAttributes(GetFileAttributesA(path)) != 0;
    if (count == 1 && IsArchiveFile(path)) {
        CopyText(g_app.archivePath, sizeof g_app.archivePath, path);
        g_app.entryCount = 0;
        return 1;
    }
    if (count == 1 && isFolder) return DropFolder(path);
    if (!isFolder) {
        DropFile(path);
        return 1;
    }
    SkipSummaryAdd(path, "a folder dropped with other items is not added");
    return 1;
}

void OnDropFiles(HDROP drop) {
    if (IsBusy() || s_dropping) {
        DragFinish(drop);
        return;
    }
    s_dropping = 1;
    SkipSummaryBegin();
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, 0, 0);
    for (UINT i = 0; i < count; ++i) {
        char* path = DroppedPath(drop, i);
        int goOn = path == 0 || DropOne(path, count);
        free(path);
        if (!goOn) break;
    }
    DragFinish(drop);
    ClearList();
    ListArchive(g_app.archivePath);
    RepaintAll();
    s_dropping = 0;
    SkipSummaryShow();
}
