// The folder a shell window shows, for the windows whose caption no longer
// names it: the desktop's own windows, and the folder windows that the shell
// lists in its window list.
#include "manager/App.h"

#include <exdisp.h>
#include <servprov.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "common/FileHelpers.h"
#include "manager/DragDrop.h"
#include "manager/ManagerText.h"

// The interfaces' ids, spelled out here so that the program needs no
// further library for them.
static const CLSID kShellWindows = {
    0x9BA05972, 0xF6A8, 0x11CF, {0xA4, 0x42, 0x00, 0xA0, 0xC9, 0x0A, 0x8F, 0x39}};
static const IID kIShellWindows = {
    0x85CB6900, 0x4D95, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0xF4, 0xEE, 0x85}};
static const IID kIWebBrowserApp = {
    0x0002DF05, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const IID kIServiceProvider = {
    0x6D5140C1, 0x7436, 0x11CE, {0x80, 0x34, 0x00, 0xAA, 0x00, 0x60, 0x09, 0xFA}};
// Passed to QueryService as the service id, while kIShellBrowser names the interface wanted from
// that service.
static const GUID kTopLevelBrowser = {
    0x4C96BE40, 0x915C, 0x11CF, {0x99, 0xD3, 0x00, 0xAA, 0x00, 0x4A, 0xE8, 0x37}};
static const IID kIShellBrowser = {
    0x000214E2, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const IID kIFolderView = {
    0xCDE725B0, 0xCCC9, 0x4519, {0x91, 0x7E, 0x32, 0x5D, 0x72, 0xFA, 0xB4, 0xCE}};
static const IID kIPersistFolder2 = {
    0x1AC3D9F0, 0x175C, 0x11D1, {0x95, 0xBE, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x4F}};

// A "Progman" or "WorkerW" window that holds a "SHELLDLL_DefView" child shows the desktop, whose
// folder comes from GetShellFolder("Desktop"). `folder` needs 260 bytes, and on any failed check
// it is left untouched and 0 is returned.
int DesktopWindowFolder(HWND window, char* folder) {
    char name[64];
    if (!GetClassNameA(window, name, sizeof name)) return 0;
    if (lstrcmpA(name, "Progman") != 0 && lstrcmpA(name, "WorkerW") != 0) return 0;
    if (FindWindowExA(window, 0, "SHELLDLL_DefView", 0) == 0) return 0;
    char desktop[260];
    if (!GetShellFolder("Desktop", desktop)) return 0;
    CopyText(folder, 260, desktop);
    return 1;
}

// Releases a pointer that may still be 0 because an earlier step of the chain failed.
static void Let(IUnknown* object) {
    if (object != 0) object->Release();
}

// The window that a shell-list item stands for.
static HWND ItemWindow(IDispatch* item) {
    IWebBrowserApp* browser = 0;
    // A failed query or a null pointer returns 0, which FindInShellList compares with the window
    // it looks for.
    if (FAILED(item->QueryInterface(kIWebBrowserApp, (void**)&browser)) || browser == 0) return 0;
    SHANDLE_PTR handle = 0;
    if (FAILED(browser->get_HWND(&handle))) handle = 0;
    browser->Release();
    return (HWND)handle;
}

// The file-system path of the folder the item's view shows.
static int ItemFolder(IDispatch* item, char* path) {
    IServiceProvider* services = 0;
    IShellBrowser* browser = 0;
    IShellView* view = 0;
    IFolderView* folderView = 0;
    IPersistFolder2* persist = 0;
    LPITEMIDLIST location = 0;
    // The && chain stops at the first failed step, so only the pointers obtained so far are set;
    // SHGetPathFromIDListA also fails for a folder without a file-system path.
    int ok = SUCCEEDED(item->QueryInterface(kIServiceProvider, (void**)&services)) &&
             SUCCEEDED(services->QueryService(kTopLevelBrowser, kIShellBrowser, (void**)&browser)) &&
             SUCCEEDED(browser->QueryActiveShellView(&view)) &&
             SUCCEEDED(view->QueryInterface(kIFolderView, (void**)&folderView)) &&
             SUCCEEDED(folderView->GetFolder(kIPersistFolder2, (void**)&persist)) &&
             SUCCEEDED(persist->GetCurFolder(&location)) && location != 0 &&
             SHGetPathFromIDListA(location, path);
    // The item id list from GetCurFolder is freed with the COM task allocator, before the
    // interfaces are released in reverse order of their gain.
    if (location != 0) CoTaskMemFree(location);
    Let(persist);
    Let(folderView);
    Let(view);
    Let(browser);
    Let(services);
    return ok;
}

// Walks the shell's window list for the entry of `window`.
static int FindInShellList(IShellWindows* windows, HWND window, char* path) {
    long count = 0;
    if (FAILED(windows->get_Count(&count))) return 0;
    for (long i = 0; i < count; ++i) {
        VARIANT index;
        ZeroMemory(&index, sizeof index);
        // The list is indexed by position, passed as a 4-byte integer VARIANT.
        index.vt = VT_I4;
        index.lVal = i;
        IDispatch* item = 0;
        if (FAILED(windows->Item(index, &item)) || item == 0) continue;
        // Short-circuiting means the folder is asked only of the entry whose window matches.
        int found = ItemWindow(item) == window && ItemFolder(item, path);
        item->Release();
        if (found) return 1;
    }
    return 0;
}

int ShellWindowFolder(HWND window, char* folder) {
    // The shell lists top-level windows, so a child window, such as the view under a drop, is
    // first mapped to its root.
    HWND top = GetAncestor(window, GA_ROOT);
    // Uninitialised below only when this call succeeded, so the thread's own COM state stays as it
    // was.
    HRESULT started = CoInitializeEx(0, COINIT_APARTMENTTHREADED);
    IShellWindows* windows = 0;
    char path[MAX_PATH] = "";
    int found = 0;
    if (SUCCEEDED(CoCreateInstance(kShellWindows, 0, CLSCTX_ALL, kIShellWindows,
                                   (void**)&windows)) &&
        windows != 0) {
        found = FindInShellList(windows, top, path);
        windows->Release();
    }
    if (SUCCEEDED(started)) CoUninitialize();
    // `path` stays empty unless an entry was found, and a path that IsDirectoryAttributes does not
    // accept is refused.
    if (!found || !IsDirectoryAttributes(GetFileAttributesA(path))) return 0;
    // `folder` must hold 260 bytes; `path` has MAX_PATH bytes.
    CopyText(folder, 260, path);
    return 1;
}
