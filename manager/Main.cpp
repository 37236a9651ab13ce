// Quasp, the archive manager: start-up, the command line and the message
// loop. The window itself is in MainWindow.cpp, its commands in Commands.cpp.
#include "manager/App.h"

#include <string.h>

#include "archive/format/Container.h"
#include "common/FileHelpers.h"
#include "manager/ManagerText.h"
#include "resources/Quasp_res.h"

AppState g_app;

// Toolbar entries in order: {image, command}; image -1 is a separator.
static const int kToolbarLayout[kToolbarEntries][2] = {
    {-1, 0},       {1, IDM_NEW},   {0, IDM_OPEN},       {2, IDM_ADD},
    {3, IDM_EXPAND}, {-1, 0},      {5, IDM_DELETE},     {6, IDM_CLOSE},
    {7, IDM_SELFEXTRACTOR}, {8, IDM_PROPERTIES}, {-1, 0}, {4, IDM_ABOUT},
    {9, IDM_EXIT},
};

static void FillToolbarTable(void) {
    for (int i = 0; i < kToolbarEntries; ++i) {
        TBBUTTON& button = g_app.buttons[i];
        ZeroMemory(&button, sizeof button);
        int image = kToolbarLayout[i][0];
        button.iBitmap = image < 0 ? 0 : image;
        button.idCommand = kToolbarLayout[i][1];
        button.fsState = TBSTATE_ENABLED;
        button.fsStyle = image < 0 ? TBSTYLE_SEP : TBSTYLE_BUTTON;
    }
}

// ---- Command line

// Case 1: an archive to open.
static void OpenFromCommandLine(const char* tail) {
    SetStatusLight("redlight");
    ListArchive(tail);
    SetStatusLight("greenlight");
}

// Case 2: a folder (or a drive root) to pack into "<folder>.qsp"; the
// program ends afterwards.
static void PackFolder(char* tail) {
    if (IsDriveRoot(tail)) {
        tail[2] = 0;
        char letter[2] = {tail[0], 0};
        // "C:\Drive_C.qsp" always fits.
        (void)JoinText(g_app.archivePath, sizeof g_app.archivePath, tail, "\\Drive_", letter);
        (void)AppendText(g_app.archivePath, sizeof g_app.archivePath, ".qsp");
        CopyText(g_app.add.sourceFolder, sizeof g_app.add.sourceFolder, tail);
        // A whole drive is a lot to pack: Cancel in the dialog means no.
        if (DialogBoxParamA(g_app.instance, "ADDFILES", g_app.mainWindow, AddFilesDialogProc, 0) !=
            IDOK) {
            PostQuitMessage(0);
            return;
        }
        RemoveTrailingBackslash(g_app.add.sourceFolder);
    } else {
        RemoveTrailingBackslash(tail);
        (void)JoinText(g_app.archivePath, sizeof g_app.archivePath, tail, ".qsp", "");
        CopyText(g_app.add.sourceFolder, sizeof g_app.add.sourceFolder, tail);
    }
    ClearList();
    if (PathExists(g_app.archivePath)) {
        char text[kMessageRoom];
        wsprintfA(text, "The file %s already exists.\nDo you want to replace it?",
                  g_app.archivePath);
        if (MessageBoxA(g_app.mainWindow, text, "Overwrite?", MB_OKCANCEL) == IDCANCEL) {
            ExitProcess(0);
        }
    }
    SkipSummaryBegin();
    int replaced = 1;
    if (PathExists(g_app.archivePath)) {
        replaced = ReplaceArchiveWithFolder(g_app.add.sourceFolder, g_app.commandLineRecursiveSearch);
    } else {
        AddFilesNow(g_app.add.sourceFolder, "*.*", g_app.commandLineRecursiveSearch);
    }
    EndBusy();
    PostQuitMessage(FinishOperation(0) && replaced ? 0 : 1);
}

// Case 3: "/e ARCHIVE" expands into a folder beside the archive, named
// like it without its extension ("_files" added when it has none), and ends.
static void ExpandFromCommandLine(const char* tail) {
    const char* path = ExpandSwitchArgument(tail);
    if (path[0] == 0) {
        MessageBoxA(g_app.mainWindow, "Invalid file parameter.", "Quasp - Error",
                    MB_OK | MB_ICONWARNING);
        return;
    }
    if (!IsArchiveFile(path)) return;
    char archive[260];
    CopyText(archive, sizeof archive, path);
    ListArchive(archive);
    // A destination that cannot be made (a file of that name in the way)
    // would expand nothing and still look like success.
    if (!ExpandDestination(archive, g_app.expand.destFolder, sizeof g_app.expand.destFolder) ||
        !MakeDestinationFolder(g_app.expand.destFolder)) {
        char text[kMessageRoom];
        wsprintfA(text, "The folder %s cannot be created, so nothing was expanded.",
                  g_app.expand.destFolder);
        MessageBoxA(g_app.mainWindow, text, "Quasp - Error", MB_OK | MB_ICONERROR);
        PostQuitMessage(1);
        return;
    }
    g_app.expand.keepPaths = g_app.commandLineExtractWithPath;
    g_app.expand.usePattern = 0;
    g_app.expand.overwriteAll = 0;
    SkipSummaryBegin();
    ExpandNow();
    // Exit code 1 when anything was left out or failed, for the caller.
    PostQuitMessage(FinishOperation(1) ? 0 : 1);
}

// Case 4: anything else may become a new archive holding that one file.
static void OfferNewArchive(const char* tail) {
    if (MessageBoxA(g_app.mainWindow,
                    "This is not a QSP file. Do you wish to create one and add this file to it?",
                    "Quasp", MB_YESNO) != IDYES) {
        return;
    }
    SplitAtLastBackslash(tail, g_app.add.sourceFolder, sizeof g_app.add.sourceFolder,
                         g_app.expand.pattern, sizeof g_app.expand.pattern);
    g_app.expand.usePattern = 1;
    g_app.archivePath[0] = 0;
    if (DialogBoxParamA(g_app.instance, "ADDFILES", g_app.mainWindow, AddFilesDialogProc, 0) ==
        IDOK) {
        char archive[260];
        CopyText(archive, sizeof archive, g_app.archivePath);
        SkipSummaryBegin();
        AddFilesNow(g_app.add.sourceFolder, g_app.add.pattern, g_app.recursiveSearch);
        ClearList();
        ListArchive(archive);
        EndBusy();
        FinishOperation(0);
    }
    g_app.expand.usePattern = 0;
    RepaintAll();
}

void HandleCommandLine(char* tail) {
    if (tail[0] == 0) return;
    RegisterShellAssociation();
    if (IsArchiveFile(tail)) {
        OpenFromCommandLine(tail);
    } else if (IsDirectoryAttributes(GetFileAttributesA(tail))) {
        PackFolder(tail);
    } else if (IsExpandSwitch(tail)) {
        ExpandFromCommandLine(tail);
    } else {
        OfferNewArchive(tail);
    }
}

// ---- Start-up

static void InitState(HINSTANCE instance, const char* tail) {
    g_app.instance = instance;
    CopyText(g_app.commandLine, sizeof g_app.commandLine, tail);
    ManagerUi();
    g_app.sortColumn = 0;
    g_app.sortDirection = 1;
    CopyText(g_app.add.pattern, sizeof g_app.add.pattern, "*.*");
    SetDefaultSettings();
}

static int RunMessageLoop(void) {
    MSG message;
    while (GetMessageA(&message, 0, 0, 0) > 0) {
        if (!IsMainDialogMessage(&message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return (int)message.wParam;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    InitState(instance, commandLine);
    if (!RegisterMainClass(instance)) return 0;
    FillToolbarTable();
    INITCOMMONCONTROLSEX controls = {sizeof controls,
                                     ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    if (!InitCommonControlsEx(&controls)) InitCommonControls();
    LoadSettings();
    if (!CreateMainWindow()) return 0;
    HandleCommandLine(g_app.commandLine);
    ShowWindow(g_app.mainWindow, show);
    return RunMessageLoop();
}
