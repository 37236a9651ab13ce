// Where dragged entries go: the window under the cursor and the folder it
// shows, read from its caption first and asked of the shell only when the
// caption names none.
#include "manager/App.h"

#include "common/FileHelpers.h"
#include "manager/CaptionFolder.h"
#include "manager/DragDrop.h"
#include "manager/ManagerText.h"

// The point lies more than 2 pixels inside every edge.
static int WellInside(const RECT* rect, POINT at) {
    return at.x > rect->left + 2 && at.x < rect->right - 2 && at.y > rect->top + 2 &&
           at.y < rect->bottom - 2;
}

static int Outside(const RECT* rect, POINT at) {
    return at.y < rect->top || at.x < rect->left || at.y >= rect->bottom || at.x >= rect->right;
}

int FindDropWindow(HWND* window) {
    *window = 0;
    HWND foreground = GetForegroundWindow();
    RECT front;
    if (foreground == 0 || !GetWindowRect(foreground, &front)) return 0;
    for (HWND next = foreground; next != 0; next = GetWindow(next, GW_HWNDNEXT)) {
        RECT rect;
        GetWindowRect(next, &rect);
        GetWindowTextA(next, g_app.drag.dropFolder, sizeof g_app.drag.dropFolder);
        POINT at;
        GetCursorPos(&at);
        if (IsWindowVisible(next) && WellInside(&rect, at) && Outside(&front, at)) {
            *window = next;
            return 1;
        }
    }
    return 0;
}

// The folder test of the caption rule: the first entry a search for the
// path finds is a folder.
static int FirstFoundIsFolder(const char* path) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    return IsDirectoryAttributes(found.dwFileAttributes) != 0;
}

static int NotAFolderView(char* folder, const char* text) {
    MessageBoxA(g_app.mainWindow, text, "", MB_OK);
    folder[0] = 0;
    return 0;
}

// Where the caption names no folder: the desktop by its window, or the
// folder the shell's own window list says that window shows.
static int AskTheShell(HWND window, char* folder) {
    char found[260];
    if (DesktopWindowFolder(window, found) || ShellWindowFolder(window, found)) {
        CopyText(folder, 260, found);
        return 1;
    }
    return 0;
}

int FolderOfWindow(HWND window, char* folder) {
    if (window == 0 || !IsWindow(window)) return NotAFolderView(folder, "Failed on is NULL window");
    HWND view = FindWindowExA(window, 0, "SHELLDLL_DefView", "");
    HWND list = view != 0 ? FindWindowExA(view, 0, "SysListView32", "") : 0;
    if (list == 0) {
        // Today's folder windows keep their view deeper down; the shell
        // still knows which folder they show.
        if (ShellWindowFolder(window, folder)) return 1;
        return NotAFolderView(folder, "Failed on is Folder window");
    }
    char caption[260];
    GetWindowTextA(window, caption, sizeof caption);
    char found[260];
    switch (CaptionFolder(caption, found, sizeof found, FirstFoundIsFolder)) {
    case kCaptionFolder: CopyText(folder, 260, found); return 1;
    case kCaptionDesktop:
        if (GetShellFolder("Desktop", found)) {
            CopyText(folder, 260, found);
            return 1;
        }
        return AskTheShell(window, folder);
    default: return AskTheShell(window, folder);
    }
}
