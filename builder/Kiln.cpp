// Kiln, the self-extractor builder: a hidden main window whose creation runs
// the "MAINDLG" dialog. Create writes the stub image that this program
// carries at the end of its own file, the chosen archive byte for byte and
// the trailer, as a new executable beside the archive.
#include <windows.h>
#include <commdlg.h>
#include <stdio.h>

#include "Kiln_res.h"
#include "archive/AppendNote.h"
#include "common/SafeLoad.h"
#include "archive/format/SfxLayout.h"

namespace {

// Shared by every handler. archivePath comes first from the command line, then from the path box
// in OnCreate and OnBrowse. outputPath is filled by OnCreate before WriteOutput reads it. ownPath
// is left empty when the loader's path is missing or cut. dialog is set in OnInitDialog and owns
// ShowProblem's boxes.
struct App {
    HINSTANCE instance;
    char archivePath[MAX_PATH];   // from the command line, then the path box
    char outputPath[MAX_PATH];
    char ownPath[MAX_PATH];       // this program's file, from the loader
    HWND dialog;
};

// A global, so it starts zeroed: every path is empty and dialog is null until set.
App g_app;

const char kCaption[] = "ZTK Self-Extractor Creator";

// The command line's argument is the archive path, taken as it stands; only
// a pair of quotes around the whole of it is removed.
void TakeArchivePath(const char* arguments) {
    while (*arguments == ' ' || *arguments == '\t') arguments++;
    // lstrcpynA copies at most MAX_PATH - 1 characters and always terminates, so a longer command
    // line is cut.
    lstrcpynA(g_app.archivePath, arguments, MAX_PATH);
    int length = lstrlenA(g_app.archivePath);
    // The closing quote becomes the terminator, and the move shifts the text and that terminator
    // one byte left. For example, "x.qsp" with its quotes (7 characters) becomes x.qsp (5), and a
    // lone pair of quotes becomes empty.
    if (length >= 2 && g_app.archivePath[0] == '"' && g_app.archivePath[length - 1] == '"') {
        g_app.archivePath[length - 1] = 0;
        MoveMemory(g_app.archivePath, g_app.archivePath + 1, length - 1);
    }
}

void ShowProblem(const char* format, const char* path) {
    // The formats used here add well under 96 characters, so a path of up to MAX_PATH characters
    // fits.
    char text[MAX_PATH + 96];
    wsprintfA(text, format, path);
    MessageBoxA(g_app.dialog, text, "WARNING", MB_OK | MB_ICONSTOP);
}

// Writes the self-extractor to a new file beside the output and puts it in
// place only when it is complete. Returns kSfxOk or the failure.
int WriteOutput(void) {
    // Starts as a write failure, so a temporary name or open that fails below reports as one.
    int result = kSfxWriteFailed;
    char folder[MAX_PATH];
    char temp[MAX_PATH];
    // The folder of the output path. C:\out\a.exe gives C:\out, and C:\a.exe keeps its root as
    // C:\. \a.exe gives \, and a bare name gives the current folder.
    lstrcpynA(folder, g_app.outputPath, MAX_PATH);
    char* cut = 0;
    for (char* p = folder; *p; p++) {
        if (*p == '\\' || *p == '/') cut = p;
    }
    if (cut == 0) {
        lstrcpynA(folder, ".", MAX_PATH);
    } else {
        cut[cut == folder || cut[-1] == ':' ? 1 : 0] = 0;
    }
    // With an empty ownPath this open fails, and the result is kSfxStubShort.
    FILE* stub = fopen(g_app.ownPath, "rb");
    // An archive that an add is still extending would be copied cut; one
    // that a killed add left is put back first.
    FILE* archive = RecoverArchive(g_app.archivePath) >= 0 ? fopen(g_app.archivePath, "rb") : 0;
    FILE* out = 0;
    temp[0] = 0;
    // The stub stands after the builder's own image. A file too short to hold it is caught when
    // WriteSelfExtractor reads fewer than kStubImageSize bytes.
    if (stub == 0 || fseek(stub, kBuilderImageSize, SEEK_SET) != 0) {
        result = kSfxStubShort;
    } else if (archive == 0) {
        result = kSfxArchiveRead;
    } else if (GetTempFileNameA(folder, "kln", 0, temp) != 0 && (out = fopen(temp, "wb")) != 0) {
        // The default folder text is "none", with the ask-before-replacing and no-setup flags.
        SfxOptions options = {"none", 0, 0};
        result = WriteSelfExtractor(out, stub, archive, &options);
        // A failing fclose counts only when nothing failed earlier, so the first failure is the
        // one reported.
        if (fclose(out) != 0 && result == kSfxOk) result = kSfxWriteFailed;
        if (result == kSfxOk &&
            !MoveFileExA(temp, g_app.outputPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            result = kSfxWriteFailed;
        }
    }
    // temp is non-empty once GetTempFileNameA has created its file, so a failed or partial output
    // never stays behind.
    if (result != kSfxOk && temp[0]) (void)DeleteFileA(temp);
    if (stub) fclose(stub);
    if (archive) fclose(archive);
    return result;
}

// ---- Commands --------------------------------------------------------------

void OnCreate(HWND dialog) {
    // The path box wins over the command line; an empty box does nothing.
    GetDlgItemTextA(dialog, IDC_KILN_PATH, g_app.archivePath, MAX_PATH);
    if (g_app.archivePath[0] == 0) return;
    // For example, a.QSP gives a.exe and a.zip gives a.zip.exe.
    if (!SfxOutputName(g_app.archivePath, g_app.outputPath, MAX_PATH)) {
        ShowProblem("Could not write the self-extracting file for\n%s", g_app.archivePath);
        return;
    }
    // Answering anything but Yes leaves the existing file untouched.
    if (GetFileAttributesA(g_app.outputPath) != INVALID_FILE_ATTRIBUTES) {
        char text[MAX_PATH + 96];
        wsprintfA(text, "The file %s already exists.\nDo you want to overwrite it with the new file?",
                  g_app.outputPath);
        if (MessageBoxA(dialog, text, "Overwrite?", MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
    }
    switch (WriteOutput()) {
    case kSfxOk: {
        char text[MAX_PATH + 64];
        wsprintfA(text, "The self-extracting file\n%s was created.", g_app.outputPath);
        MessageBoxA(dialog, text, kCaption, MB_OK | MB_ICONINFORMATION);
        // One successful file ends the program.
        PostQuitMessage(0);
        break;
    }
    case kSfxStubShort: ShowProblem("Could not read the self-extractor image from\n%s", g_app.ownPath); break;
    case kSfxArchiveRead: ShowProblem("Could not read the archive\n%s", g_app.archivePath); break;
    // Covers kSfxWriteFailed and any other code.
    default: ShowProblem("Could not write the self-extracting file\n%s", g_app.outputPath); break;
    }
}

void OnBrowse(HWND dialog) {
    char file[MAX_PATH];
    char folder[MAX_PATH];
    // The box text is taken first, so the file dialog opens on what the user typed.
    GetDlgItemTextA(dialog, IDC_KILN_PATH, g_app.archivePath, MAX_PATH);
    lstrcpynA(file, g_app.archivePath, MAX_PATH);
    GetCurrentDirectoryA(MAX_PATH, folder);
    OPENFILENAMEA ofn;
    ZeroMemory(&ofn, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    // Pairs of description and pattern, each zero-terminated, with a final extra zero ending the
    // list.
    ofn.lpstrFilter = "QSP files (*.qsp)\0*.qsp\0All Files (*.*)\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = folder;
    ofn.lpstrTitle = "Open File:";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    ofn.lpstrDefExt = "qsp";
    typedef BOOL(WINAPI * OpenDialog)(OPENFILENAMEA*);
    typedef DWORD(WINAPI * ExtendedError)(void);
    OpenDialog openDialog = (OpenDialog)(void*)SystemProc("comdlg32.dll", "GetOpenFileNameA");
    ExtendedError extendedError = (ExtendedError)(void*)SystemProc("comdlg32.dll", "CommDlgExtendedError");
    // Both functions are needed; if either cannot be found, Browse does nothing.
    if (openDialog == 0 || extendedError == 0) return;
    if (openDialog(&ofn)) {
        lstrcpynA(g_app.archivePath, file, MAX_PATH);
        SetDlgItemTextA(dialog, IDC_KILN_PATH, g_app.archivePath);
        return;
    }
    // A cancelled dialog leaves the extended error at 0, so only real failures show a message.
    DWORD error = extendedError();
    if (error != 0) {
        char text[64];
        wsprintfA(text, "GetopenFileName returned Error #%ld", (long)error);
        MessageBoxA(dialog, text, "WARNING", MB_OK | MB_ICONSTOP);
    }
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 2);
        return TRUE;
    }
    return FALSE;
}

BOOL OnInitDialog(HWND dialog) {
    g_app.dialog = dialog;
    if (g_app.archivePath[0]) SetDlgItemTextA(dialog, IDC_KILN_PATH, g_app.archivePath);
    HICON small = (HICON)LoadImageA(g_app.instance, "SFXGCF", IMAGE_ICON, 16, 16, 0);
    SendMessageA(dialog, WM_SETICON, ICON_SMALL, (LPARAM)small);
    HMENU menu = GetSystemMenu(dialog, FALSE);
    EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(menu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
    return TRUE;
}

// Every WM_COMMAND counts as handled, known control or not. The main dialog is never ended with
// EndDialog, only by a posted quit.
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_KILN_ABOUT: DialogBoxParamA(g_app.instance, "ABOUTBOX", dialog, AboutProc, 0); break;
        case IDC_KILN_CLOSE: PostQuitMessage(0); break;
        case IDC_KILN_BROWSE: OnBrowse(dialog); break;
        case IDC_KILN_CREATE: OnCreate(dialog); break;
        default: break;
        }
        return TRUE;
    case WM_CLOSE: PostQuitMessage(0); return TRUE;
    default: return FALSE;
    }
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // The modal dialog runs to its end inside CreateWindowA. The window itself is never shown,
        // and the posted quit then ends WinMain's loop.
        DialogBoxParamA(g_app.instance, "MAINDLG", 0, MainDialogProc, 0);
        PostQuitMessage(0);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int) {
    RestrictLibrarySearch();
    g_app.instance = instance;
    // The stub image is read from this very file, wherever it was started
    // from and however its command line looks.
    DWORD length = GetModuleFileNameA(0, g_app.ownPath, MAX_PATH);
    // A cut path (length MAX_PATH) is dropped rather than opened, which makes WriteOutput report
    // kSfxStubShort.
    if (length == 0 || length >= MAX_PATH) g_app.ownPath[0] = 0;
    TakeArchivePath(arguments ? arguments : "");

    WNDCLASSEXA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, "SFXGCF");
    wc.hIconSm = (HICON)LoadImageA(instance, "SFXGCF", IMAGE_ICON, 16, 16, 0);
    wc.hCursor = LoadCursorA(0, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "SFXGCF";
    if (!RegisterClassExA(&wc)) return 0;
    // The return value is unused; all work happens in WM_CREATE before this call returns.
    CreateWindowA("SFXGCF", kCaption, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                  CW_USEDEFAULT, 302, 136, 0, 0, instance, 0);
    MSG msg;
    // Stops on WM_QUIT (0) and on an error (-1).
    while (GetMessageA(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
