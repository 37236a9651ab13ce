// The archive manager's one state record and the functions its files share.
// Single-threaded: everything here is touched from the window thread only.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <stdint.h>
#include <stdio.h>

#include "archive/Operations.h"

enum {
    kMessageRoom = 1025,    // wsprintfA never writes more than 1024 characters
    kOverwriteTimer = 613,  // relabels the question's Cancel button
    kToolbarEntries = 13,
    kColumns = 4
};

// A drag of entries out of the list; `images` set means one is under way.
struct DragState {
    HIMAGELIST images;
    POINT origin;                 // the image's upper-left corner, list coordinates
    POINT start;                  // where the drag began, list coordinates
    int item;                     // the item under the cursor then
    char dropFolder[260];         // the caption under the cursor, then the folder found
};

struct AppState {
    HINSTANCE instance;
    HWND mainWindow;
    HWND toolbar;
    HWND statusBar;
    HWND listView;
    HIMAGELIST largeImages;       // 32 x 32 list icons
    HIMAGELIST smallImages;       // 16 x 16 list icons
    HIMAGELIST dragImages;        // the arrow cursor shown beside a drag
    POINT arrowHotSpot;
    TBBUTTON buttons[kToolbarEntries];
    char commandLine[260];

    char archivePath[260];        // empty: no archive open
    FILE* archiveFile;            // held between operations, see ReleaseArchive
    int entryCount;
    uint32_t uncompressedTotal;

    HWND busy;                    // progress bar, or a stand-in, while an operation runs
    HWND progress;                // the progress bar itself while it exists

    ExpandOptions expand;         // expand.keepPaths is the bExtractWithPath option
    AddOptions add;
    int recursiveSearch;
    int commandLineExtractWithPath;
    int commandLineRecursiveSearch;

    int sortColumn;
    int sortDirection;
    int windowX, windowY, windowWidth, windowHeight;
    int columnWidths[kColumns];

    HWND relabelledPrompt;        // the overwrite question already relabelled
    DragState drag;
};

extern AppState g_app;

// Busy marker: while set, guarded commands are ignored.
inline int IsBusy() { return g_app.busy != 0; }

// ---- MainWindow.cpp
ATOM RegisterMainClass(HINSTANCE instance);
HWND CreateMainWindow(void);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void SetStatusText(int part, const char* text);
void SetStatusLight(const char* iconName);   // "redlight" or "greenlight"
void SetMainCaption(const char* text);
void RememberWindowRect(void);
void UpdateOptionChecks(void);
void SetMenuCheck(int id, int on);
void RepaintAll(void);
int IsMainDialogMessage(MSG* message);

// ---- Commands.cpp
void RunCommand(int id);
void BeginBusy(void);
void EndBusy(void);
int AddFilesNow(const char* sourceFolder, const char* pattern, int recurse);
// Packs `folder` (every file, with its subfolders when `recurse`) into a new
// archive that replaces the one at g_app.archivePath. The new archive is built
// beside the old one and takes its place only when it is complete and nothing
// was left out, so a failed or incomplete pack never costs the user the
// archive they had; the user is told why when it is not replaced. Returns 1
// when the archive was replaced.
int ReplaceArchiveWithFolder(const char* folder, int recurse);
int ExpandNow(void);
int MakeDestinationFolder(char* folder);
void ViewEntry(void);

// ---- Main.cpp
void HandleCommandLine(char* tail);

// ---- ArchiveList.cpp
void CreateImageLists(void);
void CreateListView(void);
void InsertColumns(void);
void ListArchive(const char* path);
void ClearList(void);
void ReleaseArchive(void);
void SortList(int column);
int SelectedCount(void);
// The stored name shown in row `item` (room bytes; empty when none).
void ListItemName(int item, char* name, int room);
// The next selected row after `after` (-1: from the top), or -1.
int NextSelectedItem(int after);

// ---- PropertiesDialog.cpp, AboutDialog.cpp
INT_PTR CALLBACK ShowProperties(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- FileDialogs.cpp, ExpandDialog.cpp, AddFilesDialog.cpp
int ChooseArchiveFile(HWND owner, char* path, int mode);
int BrowseForFolder(HWND owner, char* path);
INT_PTR CALLBACK ExpandDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AddFilesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Settings.cpp
void SetDefaultSettings(void);
void LoadSettings(void);
void SaveSettings(void);
void RegisterShellAssociation(void);

// ---- OperationUi.cpp
// The interface the archive operations report through: the progress bar in
// the status bar, the status texts and lights, and the overwrite question.
OperationUi* ManagerUi(void);
void OnOverwriteTimer(void);
// Starts collecting what the next operation leaves out.
void SkipSummaryBegin(void);
// Records one item left out and why (the operations' skipped callback calls it; the drop and drag code calls it for items it skips itself).
void SkipSummaryAdd(const char* name, const char* reason);
// When anything was recorded since SkipSummaryBegin: one message box listing what was left out and why (shortened when long), with the error beep instead of the success beep; returns the number of items recorded (0: nothing shown).
int SkipSummaryShow(void);
// Ends an operation for the user: the summary when anything was left out,
// and (with successBeep) the success beep only when nothing was left out
// and nothing failed. Returns 1 when all went well.
int FinishOperation(int successBeep);
