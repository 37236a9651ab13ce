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
};

extern SetupApp g_app;

// Description values through the run's description path.
void ReadIniText(const char* section, const char* key, char* dest, size_t room);
uint32_t ReadIniCount(const char* section, const char* key);
// "FILES" key prefix + index (e.g. "orgfile", 3), cut to room - 1.
void ReadIniIndexed(const char* section, const char* prefix, uint32_t index, char* dest,
                    size_t room);

// Message boxes with the run's fixed texts.
int ShowMessage(HWND owner, const char* text, const char* caption, UINT type);

// LicenseDialog.cpp: 1 accepted, 2 refused.
INT_PTR RunLicenseDialog(HWND owner);
// MainDialog.cpp: 1 after a completed installation, 2 otherwise; requests quit.
INT_PTR RunMainDialog(HWND owner);
// AboutDialog in MainDialog.cpp.
void ShowAbout(HWND owner);

// CopyFiles.cpp
int CopySetupFile(HWND dialog, uint32_t index);
bool ChooseFolder(HWND owner, char* result, const char* title);

// Shortcuts.cpp
HRESULT CreateShortcut(const char* linkPath, const char* targetPath);
void CreateShortcuts(bool onDesktop);

// RegistryMerge.cpp
void MergeRegistry(const char* name, const char* location);
void OfferPathChange(HWND owner);

// Uninstall.cpp: 1 after an uninstall, 2 when cancelled.
INT_PTR RunUninstallDialog(HWND owner);

// CleanUp.cpp
void CleanUpSetupFolder();

// Asks the system to restart (after enabling the shutdown privilege).
void RestartComputer();
