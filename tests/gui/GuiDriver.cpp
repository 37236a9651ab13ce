// Window-message driving of the suite's programs; see GuiDriver.h.
#include "tests/gui/GuiDriver.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <string.h>
#include <stdio.h>

namespace gui {

// CreateProcessA may write into its command line, so it gets a writable copy. The thread handle is
// closed at once and only the process handle is kept. On failure the Process is returned as
// constructed, with nothing set here.
Process Launch(const std::string& commandLine, const char* currentFolder) {
    Process process;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       currentFolder, &startup, &info)) {
        CloseHandle(info.hThread);
        process.handle = info.hProcess;
        process.id = info.dwProcessId;
        // Waits up to 5 seconds for the new program to become idle for input, so its first window
        // usually exists before the test looks for it.
        WaitForInputIdle(info.hProcess, 5000);
    }
    return process;
}

// Returns -1 when there is no handle or on timeout, otherwise the exit code. The handle stays
// open, so Kill is still needed to close it.
int WaitExit(Process& process, int timeoutMs) {
    if (!process.handle) return -1;
    if (WaitForSingleObject(process.handle, timeoutMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process.handle, &code);
    return static_cast<int>(code);
}

// Terminates with code 99 only a process that is still running, then gives it up to 5 seconds to
// end. Clearing the handle makes a second call do nothing.
void Kill(Process& process) {
    if (!process.handle) return;
    if (WaitForSingleObject(process.handle, 0) != WAIT_OBJECT_0) {
        TerminateProcess(process.handle, 99);
        WaitForSingleObject(process.handle, 5000);
    }
    CloseHandle(process.handle);
    process.handle = nullptr;
}

namespace {

// Criteria for a top-level window; a null or zero field is not checked. With all set, every match
// is collected; otherwise the first match ends the search.
struct Search {
    const char* className;
    const char* caption;
    DWORD processId;
    int childId;
    int notChildId;
    bool wantMessageBox;
    HWND found;
    std::vector<HWND>* all;
};

// Hidden windows never match. Class and caption compare case-sensitively. A message box is
// recognised by a child with id 0xFFFF, the same child MessageText reads.
bool Matches(HWND window, const Search& search) {
    if (!IsWindowVisible(window)) return false;
    if (search.processId) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != search.processId) return false;
    }
    char text[512];
    if (search.className) {
        GetClassNameA(window, text, sizeof text);
        if (lstrcmpA(text, search.className) != 0) return false;
    }
    if (search.caption) {
        GetWindowTextA(window, text, sizeof text);
        if (lstrcmpA(text, search.caption) != 0) return false;
    }
    if (search.childId && !GetDlgItem(window, search.childId)) return false;
    if (search.notChildId && GetDlgItem(window, search.notChildId)) return false;
    if (search.wantMessageBox && !GetDlgItem(window, 0xFFFF)) return false;
    return true;
}

// Returning FALSE makes EnumWindows stop after the first match.
BOOL CALLBACK Visit(HWND window, LPARAM param) {
    Search* search = reinterpret_cast<Search*>(param);
    if (!Matches(window, *search)) return TRUE;
    if (search->all) {
        search->all->push_back(window);
        return TRUE;
    }
    search->found = window;
    return FALSE;
}

// search is a copy that each poll clears before enumerating, so a window that vanished between
// polls is not reported. The result is null when nothing matched in time.
HWND Find(Search search, int timeoutMs) {
    WaitUntil([&] {
        search.found = nullptr;
        EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    }, timeoutMs);
    return search.found;
}

// Memory inside another process, freed when it goes out of scope.
class Remote {
public:
    // If OpenProcess or VirtualAllocEx fails, ok() is false and the destructor frees nothing.
    Remote(HWND window, size_t size) : size_(size) {
        DWORD id = 0;
        GetWindowThreadProcessId(window, &id);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE,
                               FALSE, id);
        if (process_)
            memory_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    }
    ~Remote() {
        if (memory_) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    Remote(const Remote&) = delete;
    Remote& operator=(const Remote&) = delete;

    // The address is valid only in the other process: it is handed to put and get or sent as a
    // message parameter, never dereferenced here.
    char* at(size_t offset) const { return static_cast<char*>(memory_) + offset; }
    bool ok() const { return memory_ != nullptr; }
    // put and get succeed only when every requested byte was transferred.
    bool put(size_t offset, const void* data, size_t size) const {
        SIZE_T done = 0;
        return WriteProcessMemory(process_, at(offset), data, size, &done) && done == size;
    }
    bool get(size_t offset, void* data, size_t size) const {
        SIZE_T done = 0;
        return ReadProcessMemory(process_, at(offset), data, size, &done) && done == size;
    }

private:
    HANDLE process_ = nullptr;
    void* memory_ = nullptr;
    size_t size_;
};

}  // namespace

// A processId of 0 matches windows of any process.
HWND WaitWindow(const char* className, const char* caption, int timeoutMs, DWORD processId) {
    return Find({className, caption, processId, 0, 0, false, nullptr, nullptr}, timeoutMs);
}

// "#32770" is the dialog class; a non-zero childId also requires a child with that id.
HWND WaitDialog(const char* caption, int childId, int timeoutMs) {
    return Find({"#32770", caption, 0, childId, 0, false, nullptr, nullptr}, timeoutMs);
}

// notChildId skips a box that has the given child, which tells apart boxes sharing a caption.
HWND WaitMessageBox(const char* caption, int timeoutMs, int notChildId) {
    return Find({"#32770", caption, 0, 0, notChildId, true, nullptr, nullptr}, timeoutMs);
}

// Succeeds once the window is destroyed or merely hidden.
bool WaitGone(HWND window, int timeoutMs) {
    return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs);
}

// Takes a single snapshot with no waiting, and includes visible top-level windows only.
std::vector<HWND> WindowsOf(DWORD processId) {
    std::vector<HWND> all;
    Search search{nullptr, nullptr, processId, 0, 0, false, nullptr, &all};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    return all;
}

// The text is cut to 4095 characters and is empty if the window returns nothing.
std::string GetText(HWND window) {
    char text[4096] = "";
    SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

std::string GetItemText(HWND dialog, int id) { return GetText(GetDlgItem(dialog, id)); }

void SetItemText(HWND dialog, int id, const std::string& text) {
    SendMessageA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool IsChecked(HWND dialog, int id) {
    return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(HWND dialog, int id, bool checked) {
    SendMessageA(GetDlgItem(dialog, id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Posting returns at once, so a click that opens a modal dialog does not block the test.
void Click(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

void Command(HWND window, int id) { PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

std::string MessageText(HWND box) { return GetItemText(box, 0xFFFF); }

void Answer(HWND box, int buttonId) {
    // A message box ends on WM_COMMAND with the button id; posting it works
    // for every button, including Cancel (also what Escape sends).
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, buttonId)));
}

int ListCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

// The list view writes through the pointers it is sent, so the LVITEMA sits at offset 0 of memory
// in the list's process, with 1024 bytes of text room after it. The first text byte is zeroed so a
// failed request reads back "".
std::string ListText(HWND list, int item, int subItem) {
    const size_t textRoom = 1024;
    Remote remote(list, sizeof(LVITEMA) + textRoom);
    if (!remote.ok()) return "";
    LVITEMA request = {};
    request.mask = LVIF_TEXT;
    request.iItem = item;
    request.iSubItem = subItem;
    request.pszText = remote.at(sizeof(LVITEMA));
    request.cchTextMax = textRoom;
    char empty = 0;
    remote.put(sizeof(LVITEMA), &empty, 1);
    remote.put(0, &request, sizeof request);
    SendMessageA(list, LVM_GETITEMTEXTA, item, reinterpret_cast<LPARAM>(remote.at(0)));
    char text[1024] = "";
    // Reading one byte less than the buffer keeps the local zero at the end.
    remote.get(sizeof(LVITEMA), text, sizeof text - 1);
    return text;
}

// Builds rows times columns cells, each costing one remote allocation.
std::vector<std::vector<std::string>> ListRows(HWND list, int columns) {
    std::vector<std::vector<std::string>> rows;
    for (int item = 0, n = ListCount(list); item < n; ++item) {
        std::vector<std::string> row;
        for (int column = 0; column < columns; ++column) row.push_back(ListText(list, item, column));
        rows.push_back(row);
    }
    return rows;
}

// LVM_SETITEMSTATE changes only the bits named in stateMask, so other item states are kept.
void ListSelect(HWND list, int item, bool selected) {
    Remote remote(list, sizeof(LVITEMA));
    if (!remote.ok()) return;
    LVITEMA state = {};
    state.stateMask = LVIS_SELECTED;
    state.state = selected ? LVIS_SELECTED : 0;
    remote.put(0, &state, sizeof state);
    SendMessageA(list, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(remote.at(0)));
}

// LVM_GETITEMRECT reads which part to measure from rect.left, here the label. The point is 12
// pixels into the label, halfway down, in screen coordinates: a label at left 30, top 40, bottom
// 56 gives client (42, 48). If the memory cannot be had, (0, 0) is returned unconverted.
POINT ListItemPoint(HWND list, int item) {
    POINT at = {0, 0};
    Remote remote(list, sizeof(RECT));
    if (!remote.ok()) return at;
    RECT rect = {};
    rect.left = LVIR_LABEL;
    remote.put(0, &rect, sizeof rect);
    SendMessageA(list, LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(remote.at(0)));
    remote.get(0, &rect, sizeof rect);
    at.x = rect.left + 12;
    at.y = (rect.top + rect.bottom) / 2;
    ClientToScreen(list, &at);
    return at;
}

namespace {

// The names the browser's tree shows on the way from the desktop down to
// `folder`, each as its parent folder names it, the way the tree labels its
// items. Empty when the shell does not know the folder.
std::vector<std::string> ShellNames(const std::string& folder) {
    std::vector<std::string> names;
    IShellFolder* parent = nullptr;
    if (FAILED(SHGetDesktopFolder(&parent))) return names;
    wchar_t wide[MAX_PATH];
    LPITEMIDLIST list = nullptr;
    // The path is parsed into an id list relative to the desktop. A failure leaves names empty.
    if (!MultiByteToWideChar(CP_ACP, 0, folder.c_str(), -1, wide, MAX_PATH) ||
        FAILED(parent->ParseDisplayName(nullptr, nullptr, wide, nullptr, &list, nullptr))) {
        parent->Release();
        return names;
    }
    // Each pass names one id through its parent folder, then binds to that id to get the next
    // parent. The loop ends when no parent remains or the terminating zero-size id is reached.
    for (LPCITEMIDLIST id = list; parent && id->mkid.cb; ) {
        // One id on its own: the id, then an empty one to end the list.
        std::vector<BYTE> one(id->mkid.cb + sizeof(USHORT), 0);
        memcpy(one.data(), id, id->mkid.cb);
        LPCITEMIDLIST child = reinterpret_cast<LPCITEMIDLIST>(one.data());
        STRRET name;
        char text[MAX_PATH] = "";
        if (FAILED(parent->GetDisplayNameOf(child, SHGDN_NORMAL, &name)) ||
            FAILED(StrRetToBufA(&name, child, text, sizeof text))) {
            names.clear();
            break;
        }
        names.push_back(text);
        // Ids are packed one after another, each cb bytes long.
        id = reinterpret_cast<LPCITEMIDLIST>(reinterpret_cast<const BYTE*>(id) + id->mkid.cb);
        IShellFolder* next = nullptr;
        // Binding happens only when another id follows; after the last one next stays null and the
        // loop ends. A failed bind clears names and ends the loop the same way.
        if (id->mkid.cb && FAILED(parent->BindToObject(child, nullptr, IID_IShellFolder,
                                                       reinterpret_cast<void**>(&next)))) {
            names.clear();
        }
        parent->Release();
        parent = next;
    }
    if (parent) parent->Release();
    CoTaskMemFree(list);
    return names;
}

// Uses the same remote layout as ListText: the TVITEMA first, then MAX_PATH bytes of text room.
std::string TreeItemText(HWND tree, HTREEITEM item) {
    Remote remote(tree, sizeof(TVITEMA) + MAX_PATH);
    if (!remote.ok()) return "";
    TVITEMA request = {};
    request.mask = TVIF_TEXT;
    request.hItem = item;
    request.pszText = remote.at(sizeof(TVITEMA));
    request.cchTextMax = MAX_PATH;
    char text[MAX_PATH] = "";
    remote.put(sizeof(TVITEMA), text, 1);
    remote.put(0, &request, sizeof request);
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote.at(0)));
    remote.get(sizeof(TVITEMA), text, sizeof text - 1);
    return text;
}

// The child of `item` labelled `name`, after opening `item` as a click on its
// plus sign does (the browser lists a folder's children when it first opens).
HTREEITEM OpenChild(HWND tree, HTREEITEM item, const std::string& name) {
    // Expanding first makes the tree list the children. Siblings are then compared
    // case-insensitively, and null is returned if none matches.
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    HTREEITEM child = (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                              reinterpret_cast<LPARAM>(item));
    while (child && lstrcmpiA(TreeItemText(tree, child).c_str(), name.c_str()) != 0) {
        child = (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT,
                                        reinterpret_cast<LPARAM>(child));
    }
    return child;
}

}  // namespace

std::string BrowserSelection(HWND browser) {
    HWND tree = FindWindowExA(browser, nullptr, "SysTreeView32", nullptr);
    // FindWindowExA looks only at direct children of the browser.
    HTREEITEM item = tree ? (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) : nullptr;
    return item ? TreeItemText(tree, item) : "";
}

// Clicks through the tree as a user does: open each folder on the way down
// and select the last. BFFM_SETSELECTION is no help here: Wine's browser finds
// the folder by comparing the shell's item ids byte for byte, and those carry
// each folder's times, the last access among them, which the tree's own
// listing of a folder can change. A folder on the way read after the tree
// listed it then matches nothing, and the tree never lists it again.
bool SelectInBrowser(HWND browser, const std::string& folder) {
    HWND tree = FindWindowExA(browser, nullptr, "SysTreeView32", nullptr);
    std::vector<std::string> names = ShellNames(folder);
    // The walk starts at the tree's root item, and the first shell name is matched among its
    // children.
    HTREEITEM item = tree ? (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0) : nullptr;
    if (names.empty() || !item) return false;
    for (const std::string& name : names) {
        item = OpenChild(tree, item, name);
        if (!item) return false;
    }
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    // Success only once the caret item's label equals the last name, within 2 seconds.
    return WaitUntil([&] { return BrowserSelection(browser) == names.back(); }, 2000);
}

// The block holds a DROPFILES header, then each path with its zero, then one more zero ending the
// list. With fWide left 0 the paths are ANSI. The drop point is (20, 60).
bool DropFiles(HWND window, const std::vector<std::string>& paths) {
    std::string block(sizeof(DROPFILES), '\0');
    DROPFILES header = {};
    header.pFiles = sizeof(DROPFILES);
    header.pt.x = 20;
    header.pt.y = 60;
    memcpy(&block[0], &header, sizeof header);
    for (const std::string& path : paths) block += path + '\0';
    block += '\0';
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, id);
    if (!process) return false;
    void* memory = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT, PAGE_READWRITE);
    SIZE_T done = 0;
    bool ok = memory && WriteProcessMemory(process, memory, block.data(), block.size(), &done) &&
              done == block.size();
    CloseHandle(process);
    // The result is true only if the block was fully written into the target process and the
    // message was posted.
    return ok && PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

void MouseMove(int x, int y) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Absolute coordinates span 0 to 65535 across the primary screen: x 959 on a 1920-wide screen
    // gives 959*65535/1919 = 32750.
    input.mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
    // Under Wine the pointer is warped on the X server too, which reports the
    // move back a little later: a press before that lands where it was.
    WaitUntil([&] {
        POINT at;
        return GetCursorPos(&at) && at.x == x && at.y == y;
    }, 500);
    Sleep(60);
}

// Before a press: under Wine the first press after the pointer comes from
// over another window may still go to that window, unless the pointer has
// rested a moment at its new place.
static void SettleAt(int x, int y) {
    // Moving 3 pixels aside first makes the final move a real change of place, even when the
    // pointer is already there.
    MouseMove(x + 3, y);
    Sleep(300);
    MouseMove(x, y);
}

void MouseButton(int button, bool down) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Button 2 is the right button; any other value is the left.
    if (button == 2) input.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    else input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    Sleep(60);
}

// Moves in ten integer steps: from x 100 to x 200 the pointer visits 110, 120 and so on up to 200,
// then pauses before release.
void MouseDrag(POINT from, POINT to, int button) {
    SettleAt(from.x, from.y);
    MouseButton(button, true);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        MouseMove(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
    }
    Sleep(100);
    MouseButton(button, false);
}

void MouseClick(POINT at) {
    SettleAt(at.x, at.y);
    MouseButton(1, true);
    MouseButton(1, false);
}

// Returns the mouse capture window of the thread that owns the window, or null when there is none
// or the query fails.
HWND CaptureOf(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndCapture;
}

std::string StatusText(HWND statusBar, int part) {
    const size_t room = 1024;
    Remote remote(statusBar, room);
    if (!remote.ok()) return "";
    char empty = 0;
    remote.put(0, &empty, 1);
    // The low word is the text length. Texts of 1024 or more are refused, since they and their
    // zero would not fit in the remote room. A length of 5 reads back 6 bytes.
    LRESULT info = SendMessageA(statusBar, SB_GETTEXTLENGTHA, part, 0);
    if (LOWORD(info) >= room) return "";
    SendMessageA(statusBar, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(remote.at(0)));
    char text[1024] = "";
    remote.get(0, text, LOWORD(info) + 1);
    return text;
}

// A missing file and an empty one both give an empty result.
std::string ReadFile(const std::string& path) {
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char piece[65536];
    size_t got;
    while ((got = fread(piece, 1, sizeof piece, file)) > 0) bytes.append(piece, got);
    fclose(file);
    return bytes;
}

// Returns true only if every byte was written and fclose, which flushes, succeeded.
bool WriteFile(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Attributes are cleared first so read-only entries can be deleted. Folders are emptied by
// recursion before RemoveDirectoryA, and every error is ignored.
void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = folder + "\\" + name;
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// The folder name depends only on the tag, so a later call with the same tag wipes what an earlier
// run left. The returned path has no trailing separator.
std::string ScratchFolder(const std::string& tag) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string folder = std::string(temp) + "zsgui_" + tag;
    RemoveTree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

}  // namespace gui
