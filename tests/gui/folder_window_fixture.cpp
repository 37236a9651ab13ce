// A stand-in for the shell's windows that entries can be dragged onto, for
// the Quasp drag tests:
//   folder_window_fixture.exe KIND X Y WIDTH HEIGHT [CAPTION]
// KIND "folder": a folder window (class "CabinetWClass") with a
// "SHELLDLL_DefView" child holding a "SysListView32"; "progman" and
// "workerw": the desktop's windows (classes "Progman" and "WorkerW") with the
// same view; "plain": a window without a folder view. Runs until closed.
#include <windows.h>
#include <commctrl.h>
#include <stdlib.h>
#include <string.h>

static LRESULT CALLBACK FixtureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY && GetParent(window) == nullptr) PostQuitMessage(0);
    if (message == WM_SIZE) {
        HWND child = GetWindow(window, GW_CHILD);
        if (child) MoveWindow(child, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

static void Register(const char* name) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = FixtureProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
}

static const char* ClassFor(const char* kind) {
    if (strcmp(kind, "progman") == 0) return "Progman";
    if (strcmp(kind, "workerw") == 0) return "WorkerW";
    if (strcmp(kind, "plain") == 0) return "ZsPlainWindow";
    return "CabinetWClass";
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc < 6) return 2;
    InitCommonControls();
    const char* kind = __argv[1];
    int x = atoi(__argv[2]), y = atoi(__argv[3]), width = atoi(__argv[4]), height = atoi(__argv[5]);
    const char* caption = __argc > 6 ? __argv[6] : "";
    const char* className = ClassFor(kind);
    Register(className);
    Register("SHELLDLL_DefView");
    DWORD style = WS_OVERLAPPEDWINDOW;
    // Never active: the tests keep Quasp in front, as a user who drags does.
    HWND window = CreateWindowExA(WS_EX_NOACTIVATE, className, caption, style, x, y, width, height, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window) return 1;
    if (strcmp(kind, "plain") != 0) {
        RECT client;
        GetClientRect(window, &client);
        HWND view = CreateWindowExA(0, "SHELLDLL_DefView", "", WS_CHILD | WS_VISIBLE, 0, 0,
                                    client.right, client.bottom, window, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
        CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_ICON, 0, 0, client.right,
                        client.bottom, view, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    // Shown at the bottom of the z-order without taking the activation, as a
    // folder window lies behind the program that drags onto it.
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
