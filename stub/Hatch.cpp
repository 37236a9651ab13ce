// Hatch, the self-extracting stub: a hidden main window whose creation runs
// the "MAINDLG" dialog; every action happens inside that dialog. The program
// reads the trailer at the end of its own file, lets the user pick a folder,
// expands the archive there and, in setup mode, starts the extracted
// installer.
#include <windows.h>
#include <shlobj.h>
#include <commctrl.h>
#include <stdio.h>

#include "Hatch_res.h"
#include "stub/Extract.h"
#include "common/SafeLoad.h"
#include "archive/format/SfxLayout.h"

namespace {

struct App {
    HINSTANCE instance;
    char ownPath[MAX_PATH];       // the running executable, from the loader
    const char* ownName;          // its file name part
    char destination[MAX_PATH];
    int overwrite;
    int setup;
    int busy;
    int filesWritten;
    char setupPath[MAX_PATH];     // the extracted "setup.exe", if any
    char setupFolder[MAX_PATH];
    int silent;                   // "/S": no window, no question
    char switchFolder[MAX_PATH];  // "/D=FOLDER", or empty
    char privateFolder[MAX_PATH]; // setup mode: the new folder unpacked into
    HWND dialog;
    HWND progress;
    HWND status;
    HWND folderBox;
};

App g_app;

const char kSummaryCaption[] = "ZTK Self-Extractor";

// ---- Progress and questions during an extraction -------------------------

void UiBegin(void*, int range) {
    SendMessageA(g_app.progress, PBM_SETRANGE, 0, MAKELPARAM(0, range));
    SendMessageA(g_app.progress, PBM_SETSTEP, 1, 0);
    SetCursor(LoadCursorA(0, (LPCSTR)IDC_WAIT));
    ShowWindow(g_app.dialog, SW_SHOW);
    UpdateWindow(g_app.dialog);
}

void UiStep(void*) { SendMessageA(g_app.progress, PBM_STEPIT, 0, 0); }

void UiStatus(void*, const char* name) {
    SetWindowTextA(g_app.status, name);
    UpdateWindow(g_app.status);
}

int UiAskOverwrite(void*, const char* target) {
    char text[MAX_PATH + 80];
    wsprintfA(text, "The file %s already exists.\nDo you want to overwrite it?", target);
    return MessageBoxA(g_app.dialog, text, "Overwrite?", MB_YESNO) == IDYES;
}

void UiIdle(void*) {
    ShowWindow(g_app.dialog, SW_SHOW);
    UpdateWindow(g_app.dialog);
}

void UiEnd(void*) {
    SetCursor(LoadCursorA(0, (LPCSTR)IDC_ARROW));
    DestroyWindow(g_app.progress);
    g_app.progress = 0;
    MessageBeep(MB_ICONINFORMATION);
}

// Opens the own file and reads its trailer. Returns the open file (the
// caller closes it) or null when either fails.
FILE* OpenSelf(SfxTrailer* trailer, uint32_t* size) {
    FILE* self = fopen(g_app.ownPath, "rb");
    long length = (self && fseek(self, 0, SEEK_END) == 0) ? ftell(self) : -1;
    if (self && (length < 0 || !ReadTrailer(self, (uint32_t)length, trailer))) {
        fclose(self);
        self = 0;
    }
    *size = (uint32_t)length;
    return self;
}

// An unattended run never asks: an existing file is kept.
int KeepExisting(void*, const char*) { return 0; }

// Expands every entry into the destination; the number of files written,
// or -1 when the own file could not be read. In setup mode the destination
// is the private folder, where nothing of the user's can be in the way.
int ExtractAll(void) {
    SfxTrailer trailer;
    uint32_t size = 0;
    FILE* self = OpenSelf(&trailer, &size);
    if (self == 0) {
        if (!g_app.silent) MessageBoxA(g_app.dialog, "Could not open the file!", "Error", MB_OK);
        return -1;
    }
    g_app.setup = trailer.setup;
    if (g_app.setup) trailer.overwrite = 1;
    SfxExtractUi shown = {0, UiBegin, UiStep, UiStatus, UiAskOverwrite, UiIdle, UiEnd};
    SfxExtractUi quiet = {0, 0, 0, 0, KeepExisting, 0, 0};
    SfxExtractResult result;
    SfxExtractAll(self, size, &trailer, g_app.destination, g_app.silent ? &quiet : &shown, &result);
    fclose(self);
    lstrcpynA(g_app.setupPath, result.setupPath, MAX_PATH);
    lstrcpynA(g_app.setupFolder, result.setupFolder, MAX_PATH);
    if (g_app.setupFolder[0]) (void)SetCurrentDirectoryA(g_app.setupFolder);
    return result.filesWritten;
}

// ---- Setup mode: a folder of its own ----------------------------------------

// Makes a new, empty folder under the user's temporary folder and makes it
// the destination. The installer's files go there and nowhere else: not
// into the folder the download happens to sit in, where files of the user's
// could carry the names the installer lists. The temporary folder is the
// user's own and always writable, also when the self-extractor runs from a
// read-only medium. Returns 1, or 0 when no folder could be made.
int MakePrivateFolder(void) {
    char temp[MAX_PATH];
    DWORD length = GetTempPathA(MAX_PATH, temp);
    if (length == 0 || length > MAX_PATH - 24) return 0;
    for (unsigned i = 0; i < 1000; i++) {
        wsprintfA(g_app.privateFolder, "%sZTKSetup%lu.%u", temp, GetCurrentProcessId() % 100000, i);
        if (CreateDirectoryA(g_app.privateFolder, 0)) {
            lstrcpynA(g_app.destination, g_app.privateFolder, MAX_PATH);
            return 1;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    g_app.privateFolder[0] = 0;
    return 0;
}

// Removes a folder and everything in it. A link inside is removed as a
// link: nothing it points to is touched. path has MAX_PATH bytes of room.
void RemoveTree(char* path) {
    int n = lstrlenA(path);
    if (n + 3 >= MAX_PATH) return;
    lstrcpyA(path + n, "\\*");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    path[n] = 0;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const char* name = found.cFileName;
            if (lstrcmpA(name, ".") == 0 || lstrcmpA(name, "..") == 0) continue;
            if (n + 2 + lstrlenA(name) >= MAX_PATH) continue;
            path[n] = '\\';
            lstrcpyA(path + n + 1, name);
            DWORD attributes = found.dwFileAttributes;
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                if (!RemoveDirectoryA(path)) DeleteFileA(path);
            } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path);
            }
            path[n] = 0;
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(path);
}

// Removes the private folder once the installer has ended. It is this
// program's current folder since the hand-off, which keeps it from going:
// the current folder moves to the temporary folder first. The system may
// take a moment to let go of the ended installer's file.
void RemoveFolder(void) {
    char temp[MAX_PATH];
    if (GetTempPathA(MAX_PATH, temp)) SetCurrentDirectoryA(temp);
    for (int tries = 0; tries < 20 && GetFileAttributesA(g_app.privateFolder) != INVALID_FILE_ATTRIBUTES;
         tries++) {
        if (tries > 0) Sleep(100);
        RemoveTree(g_app.privateFolder);
    }
}

// Waits for the installer while this program's windows go on answering
// messages (the installer announces settings to every window). Returns its
// exit code.
DWORD WaitFor(HANDLE process) {
    while (MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG msg;
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    DWORD code = 2;
    GetExitCodeProcess(process, &code);
    return code;
}

// ---- Start-up --------------------------------------------------------------

// The switches of a scripted run, after the program's own name: "/S" and
// "/D=FOLDER", which is last and runs to the end of the line.
void ReadSwitches(void) {
    const char* p = GetCommandLineA();
    if (*p == '"') {
        for (p++; *p && *p != '"'; p++) {}
        if (*p) p++;
    } else {
        while (*p && *p != ' ') p++;
    }
    for (;;) {
        while (*p == ' ') p++;
        if (*p == 0) return;
        if (p[0] == '/' && (p[1] | 0x20) == 'd' && p[2] == '=') {
            p += 3;
            int n = lstrlenA(p);
            while (n > 0 && p[n - 1] == ' ') n--;
            if (n >= 2 && p[0] == '"' && p[n - 1] == '"') {
                p++;
                n -= 2;
            }
            if (n < MAX_PATH) lstrcpynA(g_app.switchFolder, p, n + 1);
            return;
        }
        const char* end = p;
        while (*end && *end != ' ') end++;
        if (end - p == 2 && p[0] == '/' && (p[1] | 0x20) == 's') g_app.silent = 1;
        p = end;
    }
}

// The default destination: the trailer's folder text, where "none" (what
// the builder writes) or an empty text stands for the current folder.
void SetDefaultDestination(const SfxTrailer* trailer) {
    char* filePart;
    if (trailer->folderLength == 0 || lstrcmpiA(trailer->folder, "none") == 0 ||
        GetFullPathNameA(trailer->folder, MAX_PATH, g_app.destination, &filePart) - 1 >= MAX_PATH - 1) {
        GetCurrentDirectoryA(MAX_PATH, g_app.destination);
    }
}

// Setup mode asks first; OK shows the About box, Cancel ends the program.
void ConfirmSetup(void) {
    char text[MAX_PATH + 120];
    wsprintfA(text,
              "This will decompress all the files in %s and begin the setup program.\n"
              "Press OK to continue, or Cancel to exit.",
              g_app.ownName);
    if (MessageBoxA(g_app.dialog, text, "ZKT Self-Extractor", MB_OKCANCEL | MB_ICONINFORMATION) == IDOK) {
        SendMessageA(g_app.dialog, WM_COMMAND, IDC_HATCH_ABOUT, 0);
    } else {
        PostQuitMessage(0);
    }
}

BOOL OnInitDialog(HWND dialog) {
    g_app.dialog = dialog;
    g_app.progress = GetDlgItem(dialog, IDC_HATCH_PROGRESS);
    g_app.status = GetDlgItem(dialog, IDC_HATCH_STATUS);
    g_app.folderBox = GetDlgItem(dialog, IDC_HATCH_FOLDER);

    char caption[MAX_PATH + 40];
    wsprintfA(caption, "ZTK Self-extracting file - %s", g_app.ownName);
    SetWindowTextA(dialog, caption);
    HICON small = (HICON)LoadImageA(g_app.instance, "SFXGCF5", IMAGE_ICON, 16, 16, 0);
    SendMessageA(dialog, WM_SETICON, ICON_SMALL, (LPARAM)small);
    HMENU menu = GetSystemMenu(dialog, FALSE);
    EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(menu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);

    SfxTrailer trailer;
    uint32_t size = 0;
    FILE* self = OpenSelf(&trailer, &size);
    if (self == 0) {
        MessageBoxA(dialog, "Could not open the file!", "Self-Extractor Error", MB_OK);
        PostQuitMessage(0);
        return TRUE;
    }
    fclose(self);
    SetDefaultDestination(&trailer);
    SetWindowTextA(g_app.folderBox, g_app.destination);
    g_app.overwrite = trailer.overwrite;
    g_app.setup = trailer.setup;
    if (g_app.setup) {
        // The installer unpacks into a new folder of its own under this
        // one: there is no folder to choose.
        GetTempPathA(MAX_PATH, g_app.destination);
        SetWindowTextA(g_app.folderBox, g_app.destination);
        EnableWindow(g_app.folderBox, FALSE);
        EnableWindow(GetDlgItem(dialog, IDC_HATCH_BROWSE), FALSE);
        ConfirmSetup();
    }
    return TRUE;
}

// ---- Commands --------------------------------------------------------------

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

// Runs the folder browser; a chosen folder replaces the destination.
// Returns 1 when one was chosen.
int BrowseForFolder(HWND owner, const char* title) {
    char chosen[MAX_PATH];
    BROWSEINFOA info;
    ZeroMemory(&info, sizeof info);
    info.hwndOwner = owner;
    info.pszDisplayName = chosen;
    info.lpszTitle = title ? title : "Select a folder to decompress the files into:";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_RETURNFSANCESTORS;
    info.lpfn = BrowseCallback;
    info.lParam = (LPARAM)g_app.destination;
    if (!BrowseForFolderPath(&info, chosen)) return 0;
    lstrcpynA(g_app.destination, chosen, MAX_PATH);
    return 1;
}

// Starts the extracted installer with "-delete" in its own folder, passing
// "/S" and "/D=" on, waits for it and then removes the private folder with
// everything the installer left in it. The full path is the program name,
// so that nothing else of that name on the search path, and no folder name
// with spaces, can change what runs. Returns the installer's exit code, or
// 2 when it could not be started.
DWORD RunSetup(void) {
    char commandLine[2 * MAX_PATH + 40];
    wsprintfA(commandLine, "\"%s\" -delete%s%s%s", g_app.setupPath, g_app.silent ? " /S" : "",
              g_app.switchFolder[0] ? " /D=" : "", g_app.switchFolder);
    char folder[MAX_PATH + 1];
    lstrcpynA(folder, g_app.setupFolder, MAX_PATH);
    int length = lstrlenA(folder);
    if (length > 0 && folder[length - 1] == ':') lstrcatA(folder, "\\");
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process;
    DWORD code = 2;
    if (CreateProcessA(g_app.setupPath, commandLine, 0, 0, FALSE, 0, 0, folder, &startup, &process)) {
        CloseHandle(process.hThread);
        code = WaitFor(process.hProcess);
        CloseHandle(process.hProcess);
    }
    RemoveFolder();
    return code;
}

// Unpacks (into the private folder in setup mode) and hands off; the exit
// code of a run with /S: 0 done, 1 nothing written, 2 failed.
int Unpack(void) {
    if (g_app.setup && !MakePrivateFolder()) return 2;
    g_app.busy = 1;
    g_app.filesWritten = ExtractAll();
    int code = g_app.filesWritten > 0 ? 0 : g_app.filesWritten == 0 ? 1 : 2;
    if (g_app.setup && g_app.setupPath[0]) {
        if (g_app.dialog) ShowWindow(g_app.dialog, SW_HIDE);
        code = (int)RunSetup();
    }
    g_app.busy = 0;
    if (g_app.filesWritten < 0 || (g_app.setup && g_app.setupPath[0])) return code;
    if (g_app.setup && g_app.silent) {
        RemoveFolder();   // nothing to install from it
        return 2;
    }
    return code;
}

// A run with /S: no dialog; the folder from /D= or the folder box's default.
int RunSilently(void) {
    SfxTrailer trailer;
    uint32_t size = 0;
    FILE* self = OpenSelf(&trailer, &size);
    if (self == 0) return 2;
    fclose(self);
    g_app.setup = trailer.setup;
    char* filePart;
    if (g_app.switchFolder[0] == 0 ||
        GetFullPathNameA(g_app.switchFolder, MAX_PATH, g_app.destination, &filePart) - 1 >= MAX_PATH - 1)
        SetDefaultDestination(&trailer);
    return Unpack();
}

void OnDecompress(void) {
    // The folder box is what the user sees, typed into or set by Browse. A
    // relative or empty text is taken from the current folder, never from
    // the root of the drive.
    char typed[MAX_PATH];
    char* filePart;
    GetWindowTextA(g_app.folderBox, typed, MAX_PATH);
    DWORD length = typed[0] ? GetFullPathNameA(typed, MAX_PATH, g_app.destination, &filePart) : 0;
    if (length == 0 || length >= MAX_PATH) GetCurrentDirectoryA(MAX_PATH, g_app.destination);
    (void)Unpack();
    SetWindowTextA(g_app.status, "");
    if (!(g_app.setup && g_app.setupPath[0])) {
        char text[MAX_PATH + 64];
        wsprintfA(text, "%d files decompressed to %s", g_app.filesWritten < 0 ? 0 : g_app.filesWritten,
                  g_app.destination);
        MessageBoxA(g_app.dialog, text, kSummaryCaption, MB_OK | MB_ICONINFORMATION);
    }
    PostQuitMessage(0);
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

void OnCommand(HWND dialog, int id) {
    if (g_app.busy) return;
    switch (id) {
    case IDC_HATCH_ABOUT: DialogBoxParamA(g_app.instance, "ABOUTBOX", dialog, AboutProc, 0); break;
    case IDC_HATCH_CLOSE: PostQuitMessage(0); break;
    case IDC_HATCH_BROWSE:
        GetWindowTextA(g_app.folderBox, g_app.destination, MAX_PATH);
        if (BrowseForFolder(dialog, "Folder to extract the files to:")) {
            SetWindowTextA(g_app.folderBox, g_app.destination);
        }
        break;
    case IDC_HATCH_DECOMPRESS: OnDecompress(); break;
    default: break;
    }
}

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND: OnCommand(dialog, LOWORD(wParam)); return TRUE;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            if (!g_app.busy) PostQuitMessage(0);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        if (!g_app.busy) PostQuitMessage(0);
        return TRUE;
    default: return FALSE;
    }
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        DialogBoxParamA(g_app.instance, "MAINDLG", 0, MainDialogProc, 0);
        PostQuitMessage(0);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    RestrictLibrarySearch();
    g_app.instance = instance;
    DWORD length = GetModuleFileNameA(0, g_app.ownPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) g_app.ownPath[0] = 0;
    g_app.ownName = g_app.ownPath;
    for (const char* p = g_app.ownPath; *p; p++) {
        if (*p == '\\') g_app.ownName = p + 1;
    }
    ReadSwitches();
    if (g_app.silent) return RunSilently();
    (void)LoadCommonControls();   // without it the dialog shows no progress bar

    WNDCLASSEXA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, "SFXGCF5");
    wc.hIconSm = (HICON)LoadImageA(instance, "SFXGCF5", IMAGE_ICON, 16, 16, 0);
    wc.hCursor = LoadCursorA(0, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "SFXGCF5";
    if (!RegisterClassExA(&wc)) return 0;
    CreateWindowA("SFXGCF5", "ZTK Self-Extractor 5.0", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                  CW_USEDEFAULT, CW_USEDEFAULT, 360, 166, 0, 0, instance, 0);
    MSG msg;
    while (GetMessageA(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
