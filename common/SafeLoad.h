// Keeps a program from loading libraries out of its own folder, where a
// downloaded self-extractor usually sits beside whatever else was downloaded.
// Windows only; shared by the stub, the builder and setup. The shell, the common
// dialogs and the common controls are loaded through here rather than
// imported: their own imports would otherwise be resolved, before the
// program runs, with the program's folder first in the search.
#pragma once
#include <windows.h>
#include <shlobj.h>

// Restricts later library loads to the system folder (SetDefaultDllDirectories,
// looked up at run time so that older systems still start) and takes the
// current folder out of the search. Call first thing in WinMain.
void RestrictLibrarySearch(void);

// Loads a system library by its full path in the system folder; its own
// imports are looked for beside it. Returns null when it can't be loaded.
HMODULE LoadSystemLibrary(const char* fileName);

// The address of `name` in the system library `fileName` (loaded by
// LoadSystemLibrary on first use; it stays loaded), or null.
FARPROC SystemProc(const char* fileName, const char* name);

// Runs the shell's folder browser with `info` and writes the chosen folder
// to path (MAX_PATH bytes). Returns 1 when a folder was chosen and its path
// written, 0 when the user cancelled or the shell is missing.
int BrowseForFolderPath(BROWSEINFOA* info, char* path);

// Registers the common controls' classes (the progress bar) from the
// system's comctl32. Returns 1, or 0 when the library is missing.
int LoadCommonControls(void);
