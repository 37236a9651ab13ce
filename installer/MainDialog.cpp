// The main dialog "MAINDIALOG": the user confirms or chooses the install
// folder, and OK performs the whole installation inside its handler. Every
// ending of the dialog ends the program, in clean-up mode after removing the
// setup files.
#include <windows.h>
#include <objbase.h>

#include "common/FileHelpers.h"
#include "installer/SetupApp.h"
#include "installer/SetupIni.h"
#include "setup_res.h"
#include "common/SafeLoad.h"

namespace {

const char kSetupError[] = "Setup Error";

// The text of the completion message: at most three copies of the name and
// one folder beside the fixed words.
const size_t kCompletionRoom = 4 * kTextRoom + 512;

void OnInitDialog(HWND dialog) {
    HICON icon = LoadIconA(g_app.instance, "setup");
    SendMessageA(dialog, WM_SETICON, ICON_BIG, (LPARAM)icon);
    SetWindowPos(dialog, nullptr, g_app.screenWidth / 2 - 180, g_app.screenHeight / 2 - 115, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dialog, SW_SHOW);
    char text[2 * kTextRoom];
    FormatText(text, sizeof text, "%s will be installed to: ", g_app.appName);
    SetDlgItemTextA(dialog, IDC_INSTALL_TO, text);
    FormatText(text, sizeof text, "Welcome to %s setup!", g_app.appName);
    SetDlgItemTextA(dialog, IDC_WELCOME, text);
    SetDlgItemTextA(dialog, IDC_LOCATION, g_app.location);
    SetWindowTextA(dialog, g_app.mainTitle);
    if (PathExists("oemsetup.bmp")) {
        HANDLE bitmap = LoadImageA(nullptr, "oemsetup.bmp", IMAGE_BITMAP, 98, 166, LR_LOADFROMFILE);
        if (bitmap != nullptr)
            SendDlgItemMessageA(dialog, IDC_SIDE_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap);
    }
}

// Ends the dialog with `result`, in clean-up mode after the clean-up, and
// ends the program with the exit code of an unattended run.
void Finish(HWND dialog, INT_PTR result, bool cleanUp, int exitCode) {
    g_app.exitCode = exitCode;
    if (cleanUp && g_app.cleanUp) CleanUpSetupFolder();
    if (dialog != nullptr) EndDialog(dialog, result);
    PostQuitMessage(0);
}

void OnCancel(HWND dialog) {
    if (!g_app.copyingStarted) {
        ShowMessage(dialog,
                    "The application was not completely setup.  You can \ntry again later by "
                    "double clicking the Setup.exe icon.",
                    "Setup was Cancelled", MB_OK | MB_ICONWARNING);
    } else if (ShowMessage(dialog, "Are you sure you want to cancel Setup?", "Cancel Seteup?",
                           MB_YESNO | MB_ICONQUESTION) == IDNO) {
        return;
    }
    LogLine("cancelled");
    Finish(dialog, 2, true, kExitNothingDone);
}

void OnBrowse(HWND dialog) {
    if (ChooseFolder(dialog, g_app.location, "Select an installation folder:"))
        SetDlgItemTextA(dialog, IDC_LOCATION, g_app.location);
}

bool IsExistingFolder(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Steps 3 and 4: the folder exists as a plain folder afterwards, or the
// user is told and the dialog stays.
bool PrepareFolder(HWND dialog) {
    if (!IsExistingFolder(g_app.location)) {
        if (ShowMessage(dialog, "Directory does not exist.  Create?", "Create Directory?",
                        MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
            return false;
        CreateDirectoryPath(g_app.location);
        LogLine("folder created: %s", g_app.location);
    }
    DWORD attributes = GetFileAttributesA(g_app.location);
    if (attributes == INVALID_FILE_ATTRIBUTES || IsDirectoryAttributes(attributes) == 0) {
        ShowMessage(dialog,
                    "Directory could not be created!\n\rPlease try again with valid directory name.",
                    "Directory Creation Error", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return true;
}

// The registry tool did not merge: the user is told, and the record says so.
void ReportRegistryFailure(HWND owner) {
    g_app.registryFailed = 1;
    char text[3 * kTextRoom];
    FormatText(text, sizeof text,
               "The registry settings of %s could not be applied.\nThe files are installed, but "
               "%s may not work as intended until they are.",
               g_app.appName, g_app.appName);
    ShowMessage(owner, text, kSetupError, MB_OK | MB_ICONWARNING);
}

void CompleteInstallation(HWND dialog) {
    typedef HRESULT(WINAPI * Initialize)(void*);
    Initialize initialize = (Initialize)(void*)SystemProc("ole32.dll", "CoInitialize");
    if (initialize != nullptr) initialize(nullptr);
    char folder[kTextRoom];
    GetShellFolder("Programs", folder);
    FormatText(g_app.programGroup, sizeof g_app.programGroup, "%s\\%s", folder, g_app.appName);
    (void)CreateDirectoryA(g_app.programGroup, nullptr);  // it may exist already
    GetShellFolder("Desktop", g_app.desktop);
    CreateShortcuts(dialog != nullptr && IsDlgButtonChecked(dialog, IDC_DESKTOP_ICONS) == BST_CHECKED);

    char source[kTextRoom];
    char target[kTextRoom];
    FormatText(source, sizeof source, "%s\\ztkreg.exe", g_app.setupFolder);
    FormatText(target, sizeof target, "%s\\ztkreg.exe", g_app.location);
    (void)CopyFileA(source, target, TRUE);  // an installed copy is kept

    char shortForm[kTextRoom];
    DWORD n = GetShortPathNameA(g_app.location, shortForm, sizeof shortForm);
    if (n > 0 && n < sizeof shortForm)
        FormatText(g_app.location, sizeof g_app.location, "%s", shortForm);
    if (MergeRegistry(g_app.appName, g_app.location)) LogLine("registry: merged");
    else ReportRegistryFailure(dialog);
    WriteUninstallEntry();
    if (g_app.changeAutoexec != 0) OfferPathChange(dialog);
    if (dialog != nullptr) EndDialog(dialog, 1);
    bool restart = g_app.restart == 1 || g_app.changeAutoexec == 1;
    g_app.exitCode = g_app.registryFailed ? kExitFailed
                     : restart            ? kExitRestartNeeded
                                          : kExitInstalled;
    LogLine("installed: %s", g_app.longLocation);
    if (g_app.switches.silent) {
        // Nobody to ask: never restart; the exit code says one is needed.
        if (g_app.cleanUp) CleanUpSetupFolder();
        PostQuitMessage(0);
        return;
    }

    static char text[kCompletionRoom];
    FormatText(text, sizeof text,
               "%s was succesfully installed to: \n\r%s  \n\r\n\rShortcuts to %s have been "
               "created \n\rin the %s program group.",
               g_app.appName, g_app.location, g_app.appName, g_app.appName);
    bool cleanedUp = false;
    if (restart) {
        size_t len = 0;
        while (text[len] != '\0') len++;
        FormatText(text + len, sizeof text - len, "%s",
                   "\n\nIt is recommended that you restart you computer now.\nThis is allow the "
                   "registry to apply any updated information\nand/or for the system to load "
                   "the new 'autoexec.bat' file.\nClick OK to continue, or CANCEL to return to "
                   "Windows.");
        if (ShowMessage(g_app.backdrop, text, "Setup Complete: Restart Computer?",
                        MB_OKCANCEL | MB_ICONINFORMATION) == IDOK) {
            if (g_app.cleanUp) CleanUpSetupFolder();
            cleanedUp = true;
            RestartComputer();
        }
    } else {
        ShowMessage(g_app.backdrop, text, "Setup Complete", MB_OK | MB_ICONINFORMATION);
    }
    if (g_app.cleanUp && !cleanedUp) CleanUpSetupFolder();
    PostQuitMessage(0);
}

// Copies the listed files. A count larger than the list stops at the last
// entry the description really holds; the rest counts as missing, as a
// missing entry always has.
void CopyListedFiles(HWND dialog) {
    uint32_t listed = ListedCount(g_app.fileCount, "FILES", "file");
    uint32_t originals = ListedCount(g_app.fileCount, "FILES", "orgfile");
    if (originals > listed) listed = originals;
    if (dialog != nullptr) EnableWindow(dialog, FALSE);
    g_app.busy = 1;
    for (uint32_t i = 1; i <= listed && i != 0; i++) {
        CopySetupFile(dialog, i);
        KeepResponsive(dialog);
    }
    g_app.busy = 0;
    if (dialog != nullptr) EnableWindow(dialog, TRUE);
    if (listed < g_app.fileCount) g_app.lastFileStatus = 2;
}

// The installation into `location` (at most 255 characters).
void Install(HWND dialog, const char* location) {
    FormatText(g_app.location, sizeof g_app.location, "%s", location);
    char text[3 * kTextRoom];
    FormatText(text, sizeof text, "%s will be installed to %s.", g_app.appName, g_app.location);
    if (dialog != nullptr) SetDlgItemTextA(dialog, IDC_INSTALL_TO, text);
    if (!PrepareFolder(dialog)) {
        if (dialog == nullptr) Finish(dialog, 2, true, kExitFailed);
        return;
    }
    FormatText(g_app.longLocation, sizeof g_app.longLocation, "%s", g_app.location);
    LogLine("install folder: %s", g_app.longLocation);
    g_app.copyingStarted = 1;
    CopyListedFiles(dialog);

    if (g_app.lastFileStatus == 2) {
        ShowMessage(dialog, "One or more Setup files are missing.  Setup cannot continue.",
                    kSetupError, MB_OK | MB_ICONERROR);
        ShowWindow(dialog, SW_HIDE);
        Finish(dialog, 2, true, kExitFailed);
        return;
    }
    if (g_app.copiedCount != g_app.fileCount) {
        ShowWindow(dialog, SW_HIDE);
        ShowMessage(dialog,
                    "All files were not copied!  Some of the files necessary to complete the "
                    "installation are not present, or you are installing an earlier version.  "
                    "Please contact you software vendor for a complete set of setup files.  "
                    "Setup cannot continue.",
                    kSetupError, MB_OK | MB_ICONWARNING);
        Finish(dialog, 2, true, kExitFailed);
        return;
    }
    CompleteInstallation(dialog);
}

// OK or Start!: the installation into the folder in the edit box.
void OnInstall(HWND dialog) {
    char location[kTextRoom];
    GetDlgItemTextA(dialog, IDC_LOCATION, location, kIniTextRoom);
    if (location[0] == '\0') return;
    Install(dialog, location);
}

INT_PTR CALLBACK MainProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // While a long step runs, the window keeps answering but takes no
    // command: nothing may start twice.
    if (g_app.busy && (message == WM_COMMAND || message == WM_CLOSE)) return TRUE;
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: OnInstall(dialog); break;
        case IDCANCEL: OnCancel(dialog); break;
        case IDC_BROWSE: OnBrowse(dialog); break;
        case IDM_ABOUT:
            if (HIWORD(wParam) == 0) ShowAbout(dialog);  // the menu, not the static
            break;
        }
        return TRUE;
    case WM_CLOSE:
        OnCancel(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND || message == WM_CLOSE) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

void KeepResponsive(HWND dialog) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage((int)msg.wParam);
            return;
        }
        if (dialog != nullptr && IsDialogMessageA(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void ShowAbout(HWND owner) {
    DialogBoxParamA(g_app.instance, "ABOUTBOX", owner, AboutProc, 0);
}

INT_PTR RunMainDialog(HWND owner) {
    if (!g_app.switches.silent)
        return DialogBoxParamA(g_app.instance, "MAINDIALOG", owner, MainProc, 0);
    // Unattended: the folder from /D= or the description, every default.
    char location[kTextRoom];
    FormatText(location, kIniTextRoom, "%s",
               g_app.switches.folder[0] != '\0' ? g_app.switches.folder : g_app.location);
    Install(nullptr, location);
    return g_app.exitCode == kExitInstalled || g_app.exitCode == kExitRestartNeeded ? 1 : 2;
}
