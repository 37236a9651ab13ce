// Entry point of the installer: the window class, the full-screen backdrop
// window and the start-up sequence. The whole install or uninstall runs in
// modal dialogs while the backdrop window is being created, before the
// message loop starts.
#include <windows.h>

#include "common/FileHelpers.h"
#include "installer/SetupApp.h"
#include "installer/SetupIni.h"
#include "setup_res.h"
#include "common/SafeLoad.h"

SetupApp g_app;

namespace {

const char kClassName[] = "Setup";
const char kCorrupt[] = "Setup information is corrupt in the \"Setup.ini\" file!";

// Setup folder and description path from the current folder.
void ReadSetupFolder() {
    char folder[kTextRoom];
    DWORD n = GetCurrentDirectoryA(sizeof folder, folder);
    if (n == 0 || n >= sizeof folder) folder[0] = '\0';
    RemoveTrailingBackslash(folder);
    FormatText(g_app.setupFolder, sizeof g_app.setupFolder, "%s", folder);
    FormatText(g_app.iniPath, sizeof g_app.iniPath, "%s\\setup.ini", folder);
}

void ReadDescription(HWND window) {
    ReadIniText("APPNAME", "name", g_app.appName, kIniTextRoom);
    FormatText(g_app.mainTitle, sizeof g_app.mainTitle, "Setup - %s", g_app.appName);
    SetWindowTextA(window, g_app.mainTitle);
    ReadIniText("DEFAULT_LOCATION", "location", g_app.location, kIniTextRoom);
    g_app.fileCount = ReadIniCount("NUMBER_OF_FILES", "files");
    g_app.shortcutCount = ReadIniCount("NUMBER_OF_FILES", "shortcuts");
    g_app.regLineCount = ReadIniCount("NUMBER_OF_FILES", "reg_lines");
    g_app.restart = ReadIniCount("RESTART", "RecommendRestart");
    g_app.changeAutoexec = ReadIniCount("AUTOEXEC", "ChangeAutoexec");
}

// The picture behind every dialog: "oembmp.bmp" stretched to the screen, or
// the built-in picture at its own size.
void CreateBackdropPicture(HWND window) {
    HWND picture = CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 0,
                                   g_app.screenWidth, g_app.screenHeight, window,
                                   (HMENU)(INT_PTR)IDC_BACKDROP_PICTURE, g_app.instance, nullptr);
    HANDLE bitmap = nullptr;
    if (PathExists("oembmp.bmp"))
        bitmap = LoadImageA(nullptr, "oembmp.bmp", IMAGE_BITMAP, g_app.screenWidth,
                            g_app.screenHeight, LR_LOADFROMFILE);
    if (bitmap == nullptr) bitmap = LoadImageA(g_app.instance, "SETUP", IMAGE_BITMAP, 0, 0, 0);
    if (picture != nullptr && bitmap != nullptr)
        SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap);
}

// A name that is empty or not one plain name makes the description unusable:
// it names a folder under the program group and a registry key of its own.
bool DescriptionUsable() {
    return IsSingleName(g_app.appName) && g_app.location[0] != '\0';
}

void RunUninstall() {
    if (!DescriptionUsable()) {
        ShowMessage(g_app.backdrop, kCorrupt, "UnInstall Error", MB_OK | MB_ICONWARNING);
        g_app.exitCode = kExitFailed;
        PostQuitMessage(0);
        return;
    }
    RunUninstallDialog(g_app.backdrop);
    PostQuitMessage(0);
}

void RunInstall() {
    if (!DescriptionUsable()) {
        ShowMessage(g_app.backdrop, kCorrupt, "Install Error", MB_OK | MB_ICONWARNING);
        g_app.exitCode = kExitFailed;
        PostQuitMessage(0);
        return;
    }
    // An unattended run takes the licence as accepted: whoever scripts it
    // has read it.
    if (g_app.switches.silent || RunLicenseDialog(g_app.backdrop) == 1) {
        RunMainDialog(g_app.backdrop);  // ends the program itself
        return;
    }
    ShowMessage(g_app.backdrop,
                "The application was not completely setup!  To try \nagain later just double "
                "click on the Setep.exe icon.",
                "Setup was Canceled", MB_OK | MB_ICONWARNING);
    if (g_app.cleanUp) CleanUpSetupFolder();
    PostQuitMessage(0);
}

// Start-up, step 4: everything happens here.
void OnCreate(HWND window) {
    g_app.backdrop = window;
    ReadSetupFolder();
    ReadDescription(window);
    CreateBackdropPicture(window);
    if (!g_app.switches.silent) {
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
    }
    g_app.cleanUp = g_app.mode == kModeInstallCleanUp;
    LogLine("setup: %s of \"%s\" from %s", g_app.mode == kModeUninstall ? "uninstall" : "install",
            g_app.appName, g_app.setupFolder);
    if (g_app.mode == kModeUninstall) RunUninstall();
    else RunInstall();
    ShowWindow(window, SW_HIDE);
}

// Close is refused once copying has begun; commands are ignored.
LRESULT CALLBACK BackdropProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_CLOSE:
        if (!g_app.copyingStarted) DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_COMMAND:
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

bool RegisterSetupClass() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = BackdropProc;
    wc.hInstance = g_app.instance;
    wc.hIcon = LoadIconA(g_app.instance, "SETUP");
    wc.hIconSm = (HICON)LoadImageA(g_app.instance, "SETUP", IMAGE_ICON, 16, 16, 0);
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.lpszClassName = kClassName;
    return RegisterClassExA(&wc) != 0;
}

// The argument text: what follows the program name and its blanks. The
// switches of a scripted run come off its end; the rest is the mode.
void KeepArgument(const char* commandLine) {
    FormatText(g_app.argument, sizeof g_app.argument, "%s", commandLine ? commandLine : "");
    (void)ParseSetupSwitches(g_app.argument, &g_app.switches);  // a cut text is taken as it is
    g_app.mode = ModeFromArgument(g_app.switches.rest);
}

// The uninstall works on the folder of the running setup.exe, the install
// folder, whatever folder it was started from: a "setup.ini" of another
// application in the current folder must never decide what is removed.
void EnterOwnFolder() {
    char path[kTextRoom];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path) return;
    *(char*)FileNamePart(path) = '\0';
    RemoveTrailingBackslash(path);
    if (path[1] == ':' && path[2] == '\0') FormatText(path + 2, 2, "%s", "\\");
    (void)SetCurrentDirectoryA(path);
}

}  // namespace

void ReadIniText(const char* section, const char* key, char* dest, size_t room) {
    IniReadString(g_app.iniPath, section, key, dest, room);
}

uint32_t ReadIniCount(const char* section, const char* key) {
    return IniReadInt(g_app.iniPath, section, key);
}

void ReadIniIndexed(const char* section, const char* prefix, uint32_t index, char* dest,
                    size_t room) {
    char key[32];
    IniIndexedKey(prefix, index, key, sizeof key);
    IniReadString(g_app.iniPath, section, key, dest, room);
}

uint32_t ListedCount(uint32_t count, const char* section, const char* prefix) {
    uint32_t listed = IniReadHighestIndex(g_app.iniPath, section, prefix);
    return count < listed ? count : listed;
}

int ShowMessage(HWND owner, const char* text, const char* caption, UINT type) {
    if (!g_app.switches.silent) return MessageBoxA(owner, text, caption, type);
    LogLine("message: %s: %s", caption, text);
    return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
}

void RestartComputer() {
    HANDLE token;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        TOKEN_PRIVILEGES privileges = {};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid))
            AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
        CloseHandle(token);
    }
    (void)ExitWindowsEx(EWX_REBOOT, 0);  // nothing more to do when it is refused
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    // Setup runs from whatever folder a download or a self-extractor left
    // it in: no library is ever loaded from there.
    RestrictLibrarySearch();
    g_app.instance = instance;
    g_app.exitCode = kExitNothingDone;
    if (!RegisterSetupClass()) return 0;
    KeepArgument(commandLine);
    if (g_app.switches.log[0] != '\0') LogOpen(g_app.switches.log);
    if (g_app.mode == kModeUninstall) EnterOwnFolder();
    g_app.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    g_app.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    HWND window = CreateWindowExA(WS_EX_CONTROLPARENT, kClassName, "Setup",
                                  WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                                  g_app.screenWidth, g_app.screenHeight, nullptr, nullptr,
                                  instance, nullptr);
    if (window == nullptr) return 0;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageA(window, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    LogLine("result: exit code %d", g_app.exitCode);
    LogClose();
    // A run with the user at the screen ends with 0, as it always has.
    return g_app.switches.silent ? g_app.exitCode : 0;
}
