// Drives the suite's Windows programs from a test through window messages,
// the way a user would: start a program, wait for its windows, type into
// fields, press buttons, answer message boxes and read what is shown.
// Every wait polls with a timeout, so a missing window fails the test
// instead of hanging it.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace gui {

const int kWaitMs = 10000;

// A started program.
struct Process {
    HANDLE handle = nullptr;
    DWORD id = 0;
};

// Starts commandLine (program and arguments) in folder `currentFolder`
// (null: the test's own). Returns a process with a null handle on failure.
Process Launch(const std::string& commandLine, const char* currentFolder = nullptr);
// Waits for the process to end; returns its exit code, or -1 on time-out.
int WaitExit(Process& process, int timeoutMs = kWaitMs);
// Ends the process if it still runs and closes its handle.
void Kill(Process& process);

// Waits for a visible top-level window of the class and caption (either may
// be null for "any"). With a process id, only that process's windows count.
HWND WaitWindow(const char* className, const char* caption, int timeoutMs = kWaitMs,
                DWORD processId = 0);
// Waits for a top-level dialog (#32770) with that caption that has a child
// control with the given id, so that a message box and a dialog of the same
// caption are told apart. childId 0: any dialog of that caption.
HWND WaitDialog(const char* caption, int childId = 0, int timeoutMs = kWaitMs);
// Waits until the window is gone; returns true when it went.
bool WaitGone(HWND window, int timeoutMs = kWaitMs);
// Every visible top-level window of a process.
std::vector<HWND> WindowsOf(DWORD processId);

std::string GetText(HWND window);
std::string GetItemText(HWND dialog, int id);
void SetItemText(HWND dialog, int id, const std::string& text);
bool IsChecked(HWND dialog, int id);
void SetChecked(HWND dialog, int id, bool checked);

// Presses a button without waiting for what it opens (PostMessage BM_CLICK).
void Click(HWND dialog, int id);
// Sends a menu or toolbar command (PostMessage WM_COMMAND).
void Command(HWND window, int id);

// A message box: its text (the static with id 0xFFFF) and its answer by
// button id (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7). WaitMessageBox waits for
// a #32770 with that caption that holds the message-box text control. A
// dialog's unnamed static has that id too: when a dialog shares the box's
// caption, name one of the dialog's controls as notChildId to pass it over.
HWND WaitMessageBox(const char* caption, int timeoutMs = kWaitMs, int notChildId = 0);
std::string MessageText(HWND box);
void Answer(HWND box, int buttonId);

// A list view in another process: item count, the text of one cell, and
// selecting items (LVM_SETITEMSTATE through memory in the target).
int ListCount(HWND list);
std::string ListText(HWND list, int item, int subItem);
std::vector<std::vector<std::string>> ListRows(HWND list, int columns);
void ListSelect(HWND list, int item, bool selected);
// The screen point in the middle of an item's label.
POINT ListItemPoint(HWND list, int item);

// The shell's folder browser in another process: the text of the tree's
// selected item, and selecting a folder by opening the tree's items from the
// desktop down, as a user clicks through it. False when the tree does not
// show the folder.
std::string BrowserSelection(HWND browser);
bool SelectInBrowser(HWND browser, const std::string& folder);

// Drops files on a window as the shell does: a DROPFILES block written into
// the target process and a posted WM_DROPFILES (the target releases it with
// DragFinish, so the block is left to it).
bool DropFiles(HWND window, const std::vector<std::string>& paths);

// The mouse as the user moves it, through the system's input queue (under
// Wine this also moves the X pointer): a move to a screen point, a button
// (1 left, 2 right) pressed or released where the pointer is, and a drag
// from one point to another in small steps, past the drag threshold.
void MouseMove(int x, int y);
void MouseButton(int button, bool down);
void MouseDrag(POINT from, POINT to, int button = 1);
// A left click at a screen point.
void MouseClick(POINT at);

// The window holding the mouse capture in the thread that owns `window`.
HWND CaptureOf(HWND window);

// Status bar text of one part (SB_GETTEXT through memory in the target).
std::string StatusText(HWND statusBar, int part);

// Polls pred every 20 ms until it holds or the time is up.
template <class Pred>
bool WaitUntil(Pred pred, int timeoutMs = kWaitMs) {
    for (int waited = 0;; waited += 20) {
        if (pred()) return true;
        if (waited >= timeoutMs) return false;
        Sleep(20);
    }
}

// Files, for setting up and checking a test's folder.
std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// Removes a folder with everything in it, read-only files included.
void RemoveTree(const std::string& folder);
// A fresh empty folder under the test's temporary folder, named after tag.
std::string ScratchFolder(const std::string& tag);

}  // namespace gui
