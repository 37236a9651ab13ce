// Contents of the two batch files through which a clean-up removes what the
// running installer cannot remove itself: "delztksu.bat", which deletes each
// recorded "Setup.exe" and removes its folder, and "deltmp.bat", which the
// next logon runs once to call it. Portable: the program writes the bytes
// these functions build.
#pragma once
#include <stddef.h>

// The insertion marker line after which each later clean-up puts its lines.
extern const char kRemovalMarker[];  // ";rename;"

// Copies text into dest with every '%' written as "%%", as a batch file
// needs for a literal percent sign. Returns the length, or -1 when it does
// not fit room (dest then holds what fit, terminated).
int EscapePercent(const char* text, char* dest, size_t room);

// The two lines of one folder, without line ends around them:
// "del \"FOLDER\\Setup.exe\" > nul" CR LF "rd \"FOLDER\" > nul", with FOLDER
// as given (a drive root keeps its backslash, so the delete line then has
// two) and its percent signs doubled. Returns the length or -1 when it does
// not fit room.
int BuildRemovalLines(const char* folder, char* dest, size_t room);

// A fresh "delztksu.bat": "@echo off" CR LF, the marker, CR LF, the folder's
// two lines. Returns the length or -1 when it does not fit room.
int BuildRemovalBatch(const char* folder, char* dest, size_t room);

// Where the remainder after the marker starts in an existing file, found
// the way the file has always been scanned: at each ';' the next six bytes
// are compared with "rename" without regard to case, and scanning goes on
// after those six bytes on a mismatch; on a match one more byte (the closing
// ';') is skipped. Returns the offset (at most len), or -1 when there is no
// marker.
long FindRemovalRemainder(const char* text, size_t len);

// The new contents of an existing "delztksu.bat" (len bytes) after a
// clean-up of folder: the text up to the remainder, CR LF, the folder's two
// lines, then the whole remainder, however long. A file without a marker is
// replaced by a fresh one. Returns a buffer from malloc (the caller frees
// it) and its length in *outLen, or null when memory runs out.
char* UpdateRemovalBatch(const char* text, size_t len, const char* folder, size_t* outLen);

// "deltmp.bat" for the temporary folder (which ends with a backslash):
// "@echo off" CR LF, call of "delztksu.bat", its deletion, "cls" CR LF,
// "exit" CR LF. Returns the length or -1 when it does not fit room.
int BuildStartBatch(const char* tempFolder, char* dest, size_t room);
