// Exchanging files with the shell: paths dropped onto the main window
// (DropFiles.cpp), entries dragged out of the list onto folder windows and
// the desktop (DragOut.cpp, DragImage.cpp), and finding the folder a window
// shows (DropTarget.cpp, ShellFolders.cpp).
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

// ---- DropFiles.cpp
// The drop-files message: every dropped path in order, then the list anew.
// Ignored while an operation is busy.
void OnDropFiles(HDROP drop);

// ---- DragOut.cpp
// A begin-drag from the list (either button); ignored while busy.
void BeginDragOut(const NMLISTVIEW* info);
// A mouse move at (x, y) in the main window's client coordinates.
void TrackDragOut(int x, int y);
// A button released: the entries go into the folder under the cursor.
void DropDragOut(void);
// The capture went elsewhere: the drag ends without a drop.
void CancelDragOut(void);
// 1 while a drag is under way.
int IsDraggingOut(void);
// While a drag is under way: the drag cursor stays (returns 1).
int KeepDragCursor(void);

// ---- DragImage.cpp
// One masked image of the outlines of all selected items (icon rectangles
// and a line per label), grey on transparent; its upper-left corner in list
// coordinates goes to *origin. Null when nothing is selected.
HIMAGELIST BuildDragImage(HWND list, POINT* origin);

// ---- DropTarget.cpp
// The window under the cursor that lies outside the foreground window,
// walking down the z-order from it. Returns 1 and the window, else 0; the
// drop folder holds the caption of the last window looked at.
int FindDropWindow(HWND* window);
// The folder that `window` shows, into folder (260 bytes; it holds the
// caption on entry). Returns 1, or 0 after telling the user when the window
// is not a folder view; on 0 folder holds the caption (or is empty).
int FolderOfWindow(HWND window, char* folder);

// ---- ShellFolders.cpp
// The desktop: a "Progman" or "WorkerW" window holding the desktop's view.
int DesktopWindowFolder(HWND window, char* folder);
// The folder the shell says its window `window` shows, when that is an
// existing file-system folder. Returns 1, or 0 with folder untouched.
int ShellWindowFolder(HWND window, char* folder);
