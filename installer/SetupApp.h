// The installer's run state and the functions its parts share. One record
// for the whole run, filled at start-up from the argument and "setup.ini".
#pragma once
#include <windows.h>
#include <stdint.h>

#include "installer/SetupText.h"

struct SetupApp {
    HINSTANCE instance;
    HWND backdrop;
    char argument[kTextRoom];
    SetupSwitches switches;        // /S, /PATH, /LOG=, /D= and the mode text
    SetupMode mode;
    int cleanUp;                   // "-delete": remove the setup files at the end
    char setupFolder[kTextRoom];   // current folder at start, no trailing backslash
    char iniPath[kTextRoom];       // setup folder, "\\setup.ini"
    char appName[kTextRoom];
    char location[kTextRoom];      // install folder; short (8.3) form from the registry step on
    char longLocation[kTextRoom];  // the folder as the user confirmed it, for shortcuts
    char programGroup[kTextRoom];
    char desktop[kTextRoom];
    uint32_t fileCount;
    uint32_t shortcutCount;
    uint32_t regLineCount;
    uint32_t restart;              // 1: the completion message recommends a restart
    uint32_t changeAutoexec;       // not 0: offer the PATH line; 0 once declined
    int copyingStarted;            // the backdrop refuses to close, Cancel asks first
    uint32_t copiedCount;
    int lastFileStatus;            // 2 when the source of the file handled last was missing
    int screenWidth;
    int screenHeight;
    char mainTitle[kTextRoom + 16];
    int exitCode;                  // what an unattended run reports: kExit...
    int registryFailed;            // the registry tool did not merge the lines
    int busy;                      // a long step answers messages: no command is taken
};

// Exit codes of an unattended run (/S).
enum {
    kExitInstalled = 0,
    kExitNothingDone = 1,          // cancelled, or nothing was done
    kExitFailed = 2,
    kExitRestartNeeded = 3         // installed; a restart completes it
};

extern SetupApp g_app;

// Description values through the run's description path.
void ReadIniText(const char* section, const char* key, char* dest, size_t room);
uint32_t ReadIniCount(const char* section, const char* key);
// "FILES" key prefix + index (e.g. "orgfile", 3), cut to room - 1.
void ReadIniIndexed(const char* section, const char* prefix, uint32_t index, char* dest,
                    size_t room);

// `count` cut to the highest index for which the description lists a key
// prefix + index in section: a wrong count never walks past the list.
uint32_t ListedCount(uint32_t count, const char* section, const char* prefix);

// Message boxes with the run's fixed texts. An unattended run shows none:
// the text goes to the log and the answer is OK (or Yes).
int ShowMessage(HWND owner, const char* text, const char* caption, UINT type);

// SetupLog.cpp: the /LOG= file, one plain line per step. Without /LOG= the
// calls do nothing. LogOpen takes the file's full path at start; LogClose
// moves the finished log into place.
void LogOpen(const char* path);
void LogLine(const char* format, ...);
void LogClose();

// SetupLog.cpp: files written beside their target and moved into place, so
// that a file or link already at the target is replaced, never written
// through. CreateWorkingFile makes a new, empty file in the target's folder
// and puts its path in work (kTextRoom); returns false when none can be made.
bool CreateWorkingFile(const char* target, char* work);
bool WriteFileSafely(const char* path, const char* bytes, DWORD n);
// The working file moved over target; on failure it is deleted.
bool MoveIntoPlace(const char* work, const char* target);

// LicenseDialog.cpp: 1 accepted, 2 refused.
INT_PTR RunLicenseDialog(HWND owner);
// MainDialog.cpp: 1 after a completed installation, 2 otherwise; requests quit.
INT_PTR RunMainDialog(HWND owner);
// AboutDialog in MainDialog.cpp.
void ShowAbout(HWND owner);
// MainDialog.cpp: handles the messages waiting for this program's windows,
// so that they paint and answer during a long step.
void KeepResponsive(HWND dialog);

// CopyFiles.cpp
int CopySetupFile(HWND dialog, uint32_t index);
bool ChooseFolder(HWND owner, char* result, const char* title);

// Shortcuts.cpp
HRESULT CreateShortcut(const char* linkPath, const char* targetPath);
void CreateShortcuts(bool onDesktop);

// RegistryMerge.cpp. MergeRegistry returns false when the registry tool
// could not be run or reported that it did not merge (or remove) the lines.
bool MergeRegistry(const char* name, const char* location);
void OfferPathChange(HWND owner);
// The install folder in (or out of) the user's own PATH in the registry,
// announced to running programs.
void AddToUserPath(const char* folder);
void RemoveFromUserPath(const char* folder);

// UninstallEntry.cpp: the current user's Apps & features entry, named after
// the application; removed by the uninstall.
void WriteUninstallEntry();
void RemoveUninstallEntry(const char* name);

// Uninstall.cpp: 1 after an uninstall, 2 when cancelled. Unattended, the
// uninstall runs without the dialog.
INT_PTR RunUninstallDialog(HWND owner);

// CleanUp.cpp
void CleanUpSetupFolder();

// Asks the system to restart (after enabling the shutdown privilege).
void RestartComputer();
