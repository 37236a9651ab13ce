// The main window: class, creation of its toolbar, status bar and list, and
// a window procedure that only routes messages to the small handlers below.
#include "manager/App.h"

#include <shellapi.h>

#include "manager/DragDrop.h"
#include "manager/ManagerText.h"
#include "resources/Quasp_res.h"

static const int kStatusParts[3] = {200, 440, -1};

ATOM RegisterMainClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass;
    ZeroMemory(&windowClass, sizeof windowClass);
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, "app");
    windowClass.hCursor = LoadCursorA(0, (LPCSTR)IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszMenuName = "Quasp";
    windowClass.lpszClassName = "Quasp";
    windowClass.hIconSm = (HICON)LoadImageA(instance, "app", IMAGE_ICON, 16, 16, 0);
    ATOM atom = RegisterClassExA(&windowClass);
    if (atom == 0) {
        // Systems without the extended registration take the plain one.
        WNDCLASSA plain;
        ZeroMemory(&plain, sizeof plain);
        plain.style = windowClass.style;
        plain.lpfnWndProc = MainWindowProc;
        plain.hInstance = instance;
        plain.hIcon = windowClass.hIcon;
        plain.hCursor = windowClass.hCursor;
        plain.hbrBackground = windowClass.hbrBackground;
        plain.lpszMenuName = "Quasp";
        plain.lpszClassName = "Quasp";
        atom = RegisterClassA(&plain);
    }
    return atom;
}

// ---- Small services for the other files

void SetStatusText(int part, const char* text) {
    SendMessageA(g_app.statusBar, SB_SETTEXTA, (WPARAM)part, (LPARAM)text);
}

static void SetStatusIcon(int part, const char* name, int size) {
    HICON icon = (HICON)LoadImageA(g_app.instance, name, IMAGE_ICON, size, size, LR_SHARED);
    SendMessageA(g_app.statusBar, SB_SETICON, (WPARAM)part, (LPARAM)icon);
}

void SetStatusLight(const char* iconName) {
    SetStatusIcon(2, iconName, 32);
}

void SetMainCaption(const char* text) {
    SetWindowTextA(g_app.mainWindow, text);
}

void RememberWindowRect(void) {
    // A minimised window reports a parking position, not its placement.
    if (g_app.mainWindow == 0 || IsIconic(g_app.mainWindow)) return;
    RECT rect;
    GetWindowRect(g_app.mainWindow, &rect);
    g_app.windowX = rect.left;
    g_app.windowY = rect.top;
    g_app.windowWidth = rect.right - rect.left;
    g_app.windowHeight = rect.bottom - rect.top;
}

void SetMenuCheck(int id, int on) {
    CheckMenuItem(GetMenu(g_app.mainWindow), (UINT)id,
                  MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void UpdateOptionChecks(void) {
    SetMenuCheck(IDM_EXTRACTWITHPATH, g_app.expand.keepPaths);
    SetMenuCheck(IDM_RECURSIVE, g_app.recursiveSearch);
    SetMenuCheck(IDM_CMDEXTRACTWITHPATH, g_app.commandLineExtractWithPath);
    SetMenuCheck(IDM_CMDRECURSIVE, g_app.commandLineRecursiveSearch);
}

void RepaintAll(void) {
    InvalidateRect(g_app.mainWindow, 0, TRUE);
    UpdateWindow(g_app.mainWindow);
    InvalidateRect(g_app.listView, 0, TRUE);
    UpdateWindow(g_app.listView);
}

// ---- Creation

static void CreateBars(HWND window) {
    g_app.toolbar = CreateToolbarEx(window, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS,
                                    IDC_TOOLBAR, 10, g_app.instance, IDB_TOOLBAR, g_app.buttons,
                                    kToolbarEntries, 20, 19, 20, 17, sizeof(TBBUTTON));
    g_app.statusBar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "Quasp", window,
                                          IDC_STATUSBAR);
}

static void SetFirstStatus(void) {
    SendMessageA(g_app.statusBar, SB_SETPARTS, 3, (LPARAM)kStatusParts);
    SetStatusText(0, "Quasp");
    SetStatusIcon(0, "app", 15);
    SetStatusText(1, "0 files");
    SetStatusLight("greenlight");
}

// Creates the window at the saved placement, then its children (the
// creation message itself only sets up the options, as the children need a
// window that already exists).
HWND CreateMainWindow(void) {
    HWND window = CreateWindowExA(WS_EX_ACCEPTFILES, "Quasp", "Brisko", WS_OVERLAPPEDWINDOW,
                                  g_app.windowX, g_app.windowY, g_app.windowWidth,
                                  g_app.windowHeight, 0, 0, g_app.instance, 0);
    if (window == 0) return 0;
    UpdateWindow(window);
    CreateBars(window);
    CreateImageLists();
    CreateListView();
    RememberWindowRect();
    SetFirstStatus();
    InsertColumns();
    return window;
}

// ---- Message handlers

// Creation: options' check marks, the shell association, settings.
static LRESULT OnCreate(HWND window) {
    g_app.mainWindow = window;
    UpdateOptionChecks();
    RegisterShellAssociation();
    LoadSettings();
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return 0;
}

// Size: bars follow the frame, the list fills what lies between them.
static void OnSize(HWND window, int width, int height) {
    if (g_app.toolbar == 0 || g_app.statusBar == 0) return;
    MoveWindow(g_app.toolbar, 0, 0, width, height, TRUE);
    RECT bar;
    GetWindowRect(g_app.statusBar, &bar);
    int barHeight = bar.bottom - bar.top;
    MoveWindow(g_app.statusBar, 0, height - barHeight, width, barHeight, TRUE);
    SendMessageA(g_app.statusBar, SB_SETPARTS, 3, (LPARAM)kStatusParts);
    if (!IsBusy()) SetStatusText(0, "Quasp");
    SetStatusIcon(0, "app", 15);
    if (g_app.listView != 0) {
        MoveWindow(g_app.listView, 0, 30, width, height - barHeight - 30, TRUE);
        SetFocus(g_app.listView);
    }
    RememberWindowRect();
    (void)window;
}

// Close: the settings are saved even while busy, but a running operation
// keeps the program alive.
static void OnClose(void) {
    SaveSettings();
    if (!IsBusy()) PostQuitMessage(0);
}

static void OnDestroy(void) {
    if (!IsBusy()) {
        ReleaseArchive();
        PostQuitMessage(0);
    }
}

static void ShowContextMenu(void) {
    if (IsBusy()) return;
    HMENU menu = CreatePopupMenu();
    if (SelectedCount() > 0) {
        AppendMenuA(menu, MF_STRING, IDM_OPENENTRY, "&Open");
        AppendMenuA(menu, MF_STRING, IDM_DELETE, "&Delete Selected File(s)");
        AppendMenuA(menu, MF_SEPARATOR, 0, 0);
    }
    AppendMenuA(menu, MF_STRING, IDM_ADD, "&Add files...");
    AppendMenuA(menu, MF_STRING, IDM_EXPAND, "&Decompress files...");
    AppendMenuA(menu, MF_STRING, IDM_NEW, "&New Archive");
    AppendMenuA(menu, MF_STRING, IDM_CLOSE, "Close Archive");
    AppendMenuA(menu, MF_SEPARATOR, 0, 0);
    AppendMenuA(menu, MF_STRING, IDM_SELFEXTRACTOR, "&Create Self-Extractor");
    AppendMenuA(menu, MF_SEPARATOR, 0, 0);
    AppendMenuA(menu, MF_STRING, IDM_PROPERTIES, "&Archive Properties");
    POINT at;
    GetCursorPos(&at);
    TrackPopupMenu(menu, TPM_LEFTBUTTON, at.x, at.y, 0, g_app.mainWindow, 0);
    DestroyMenu(menu);
}

static const char* TooltipText(UINT_PTR id) {
    switch (id) {
    case IDM_ABOUT: return "About Quasp";
    case IDM_EXIT: return "Exit Quasp";
    case IDM_OPEN: return "Open";
    case IDM_NEW: return "New Archive";
    case IDM_EXPAND: return "Decompress files";
    case IDM_ADD: return "Add files";
    case IDM_DELETE: return "Delete Selected File(s)";
    case IDM_SELFEXTRACTOR: return "Create Self-Extractor";
    case IDM_CLOSE: return "Close This Archive";
    case IDM_PROPERTIES: return "Archive Properties";
    default: return 0;
    }
}

// Tooltips arrive in the ANSI or the wide form depending on the control.
static void OnTooltip(NMHDR* header) {
    const char* text = TooltipText(header->idFrom);
    if (text == 0) return;
    if (header->code == TTN_GETDISPINFOA) {
        ((NMTTDISPINFOA*)header)->lpszText = (LPSTR)text;
    } else {
        static WCHAR wide[64];
        MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 64);
        ((NMTTDISPINFOW*)header)->lpszText = wide;
    }
}

// The main window's keyboard handling as a dialog's (Tab between the
// controls), except that Enter on the list goes to the list, which then
// reports it and the selected entry opens; the dialog handling would take
// it for a default button the window does not have.
int IsMainDialogMessage(MSG* message) {
    if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN &&
        message->hwnd == g_app.listView) {
        return 0;
    }
    return IsDialogMessageA(g_app.mainWindow, message);
}

static LRESULT OnNotify(NMHDR* header) {
    if (header->code == TTN_GETDISPINFOA || header->code == TTN_GETDISPINFOW) {
        OnTooltip(header);
        return 0;
    }
    if (header->idFrom != IDC_LISTVIEW) return 0;
    switch (header->code) {
    case NM_DBLCLK:
    case NM_RETURN: RunCommand(IDM_OPENENTRY); break;
    case NM_RCLICK: ShowContextMenu(); break;
    case LVN_COLUMNCLICK: SortList(((NMLISTVIEW*)header)->iSubItem); break;
    case LVN_BEGINDRAG:
    case LVN_BEGINRDRAG: BeginDragOut((NMLISTVIEW*)header); break;
    default: break;
    }
    return 0;
}

// Mouse messages over the frame carry screen coordinates.
static void TrackFromScreen(LPARAM lParam) {
    POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    ScreenToClient(g_app.mainWindow, &at);
    TrackDragOut(at.x, at.y);
}

static void OnCommand(int id) {
    RunCommand(id);
    RepaintAll();
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(window);
    case WM_SIZE: OnSize(window, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_MOVE: RememberWindowRect(); return 0;
    case WM_SETFOCUS:
        // Back from a viewer or a dialog, the keys go to the list again.
        if (g_app.listView != 0) SetFocus(g_app.listView);
        return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_NOTIFY: return OnNotify((NMHDR*)lParam);
    case WM_TIMER:
        if (wParam == kOverwriteTimer) OnOverwriteTimer();
        return 0;
    case WM_DROPFILES: OnDropFiles((HDROP)wParam); return 0;
    case WM_MOUSEMOVE: TrackDragOut((short)LOWORD(lParam), (short)HIWORD(lParam)); return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: DropDragOut(); return 0;
    case WM_NCMOUSEMOVE: TrackFromScreen(lParam); break;
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONUP: DropDragOut(); break;
    case WM_CAPTURECHANGED: CancelDragOut(); return 0;
    case WM_SETCURSOR:
        if (KeepDragCursor()) return TRUE;
        break;
    case WM_COMMAND: OnCommand(LOWORD(wParam)); return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
